// A customer's figures and the history lists of the sheet that this service holds the data of.

import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { route, type Route, type RouteContext } from '../http/routes.ts';
import { instantParam } from '../sales/sale-record.ts';
import { presentStoredValue, statusOf, type StoredValueRow } from '../storedValue/stored-values.ts';
import { findRecord } from '../resources/resource.ts';
import { customerBookingsCents } from './bookings.ts';
import { CUSTOMER_FAMILY } from './customers.ts';

interface Period {
  from: string | null;
  to: string | null;
}

function periodOf(query: URLSearchParams): Period {
  const period = { from: instantParam(query, 'from'), to: instantParam(query, 'to') };
  if (period.from && period.to && period.from > period.to) throw new ApiError(400, 'INVALID_PERIOD', 'from');
  return period;
}

const USABLE = new Set(['active', 'expiring']);

interface SaleFigures {
  sale_count: number;
  gross_cents: number | null;
  line_discounts_cents: number | null;
  ticket_discounts_cents: number | null;
  first_at: string | null;
  last_at: string | null;
}

/** The figures of the sheet, recomputed from the shop's sales, refunds and stored values; no quotes exist here yet. */
export function customerStats(db: Db, establishmentId: string, customerId: string, period: Period, today: string) {
  const inPeriod = `s.establishment_id = ? AND s.customer_id = ? AND (? IS NULL OR s.created_at >= ?) AND (? IS NULL OR s.created_at <= ?)`;
  const parameters = [establishmentId, customerId, period.from, period.from, period.to, period.to];
  const sales = db
    .prepare(
      `SELECT count(*) AS sale_count, sum(s.total_ttc_cents) AS gross_cents, min(s.created_at) AS first_at, max(s.created_at) AS last_at,
              sum((SELECT sum(l.line_discount_cents) FROM sale_lines l WHERE l.sale_id = s.id)) AS line_discounts_cents,
              sum((SELECT sum(a.value ->> '$.amount_cents') FROM json_each(s.adjustments) a)) AS ticket_discounts_cents
         FROM sales s WHERE ${inPeriod}`,
    )
    .get(...parameters) as SaleFigures;
  const { refunded } = db
    .prepare(
      `SELECT coalesce(sum(abs(e.amount_total_cents)), 0) AS refunded
         FROM sale_refunds r JOIN journal_entries e ON e.id = r.journal_entry_id JOIN sales s ON s.id = r.sale_id
        WHERE ${inPeriod}`,
    )
    .get(...parameters) as { refunded: number };
  const held = db
    .prepare(`SELECT * FROM stored_values WHERE establishment_id = ? AND customer_id = ? AND kind = 'credit_note'`)
    .all(establishmentId, customerId) as StoredValueRow[];
  const usable = held.filter((row) => USABLE.has(statusOf(row, today)));
  const gross = sales.gross_cents ?? 0;
  // What each line was taken off, and what the ticket's discounts (manual or promotional) took off the whole.
  const granted = (sales.line_discounts_cents ?? 0) + (sales.ticket_discounts_cents ?? 0);
  return {
    revenue_net_ttc_cents: gross - refunded,
    sale_count: sales.sale_count,
    reservations_ttc_cents: customerBookingsCents(db, establishmentId, customerId, period),
    avg_basket_ttc_cents: sales.sale_count > 0 ? Math.round(gross / sales.sale_count) : null,
    last_purchase_at: sales.last_at,
    first_purchase_at: sales.first_at,
    purchase_count: sales.sale_count,
    discounts_granted_ttc_cents: granted,
    discounts_gross_ttc_cents: gross + granted,
    credit_note_balance_cents: usable.reduce((sum, row) => sum + row.balance_cents, 0),
    credit_note_count: usable.length,
    outstanding_total_cents: 0,
    outstanding_quote_count: 0,
  };
}

/** The customer of the path, in the session's shop; any other id is not found. */
export function requireShopCustomer(context: RouteContext<unknown>): string {
  const id = context.params.id!;
  if (!findRecord(context.services.db, CUSTOMER_FAMILY, context.session!.establishmentId, id)) throw new ApiError(404, 'CUSTOMER_NOT_FOUND', id);
  return id;
}

const today = (context: RouteContext<unknown>) => context.services.now().toISOString().slice(0, 10);
const emptyList = { items: [], total: 0 };

export const customerHistoryRoutes: Route[] = [
  route({
    method: 'GET',
    path: '/customers/:id/stats',
    access: 'session',
    permission: 'can_view_customers',
    handle(context) {
      const id = requireShopCustomer(context);
      return { body: customerStats(context.services.db, context.session!.establishmentId, id, periodOf(context.query), today(context)) };
    },
  }),
  // The workshop keeps the units customers own, and quotes are not made here yet: both lists are empty.
  ...['equipment', 'quotes'].map((list) =>
    route({
      method: 'GET',
      path: `/customers/:id/${list}`,
      access: 'session',
      permission: 'can_view_customers',
      handle(context) {
        requireShopCustomer(context);
        return { body: emptyList };
      },
    }),
  ),
  route({
    method: 'GET',
    path: '/customers/:id/credit-notes',
    access: 'session',
    permission: 'can_view_customers',
    handle(context) {
      const id = requireShopCustomer(context);
      const rows = context.services.db
        .prepare('SELECT * FROM stored_values WHERE establishment_id = ? AND customer_id = ? ORDER BY issued_at DESC, id')
        .all(context.session!.establishmentId, id) as StoredValueRow[];
      const items = rows.map((row) => presentStoredValue(row, today(context)));
      return { body: { items, total: items.length } };
    },
  }),
];

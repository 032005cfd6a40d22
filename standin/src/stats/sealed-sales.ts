import { businessDayOf } from '@tarvo/caisse-core';
import { z } from 'zod';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { holdsPermission } from '../http/permissions.ts';
import type { RouteContext } from '../http/routes.ts';
import { shopTimeZone } from '../priceRules/shop-clock.ts';

// What every statistics answer is computed from: the shop's sealed sale entries of a window. Each
// sale has exactly one sealed entry, so a sale counts once whatever the window; the sale rows are
// read only through a sealed entry, for what the entry does not carry (articles, schemes).

const isoTime = z.string().datetime({ offset: true });
const windowSchema = z.object({ from: isoTime, to: isoTime });

export interface StatsWindow {
  from: string;
  to: string;
  timeZone: string;
}

const DAY_MS = 86_400_000;

/**
 * The window asked for, refused as `STATS_PERIOD_OUT_OF_SCOPE` when it starts before the days the
 * viewer may look back over: an operator's `stats_scope_days`, today included; owners see everything.
 */
export function statsWindowOf(context: RouteContext<unknown>): StatsWindow {
  const parsed = windowSchema.safeParse({ from: context.query.get('from'), to: context.query.get('to') });
  if (!parsed.success) throw new ApiError(400, 'INVALID_PERIOD');
  const from = new Date(parsed.data.from);
  const to = new Date(parsed.data.to);
  if (to < from) throw new ApiError(400, 'INVALID_PERIOD');
  const { db } = context.services;
  const session = context.session!;
  const timeZone = shopTimeZone(db, session.establishmentId);
  if (session.role !== 'owner') {
    const { stats_scope_days: scopeDays } = (db
      .prepare('SELECT stats_scope_days FROM memberships WHERE user_id = ? AND establishment_id = ?')
      .get(session.userId, session.registerShopId) as { stats_scope_days: number } | undefined) ?? { stats_scope_days: 0 };
    const today = businessDayOf(context.services.now(), timeZone);
    const earliest = new Date(Date.parse(`${today}T00:00:00Z`) - (scopeDays - 1) * DAY_MS).toISOString().slice(0, 10);
    if (businessDayOf(from, timeZone) < earliest) throw new ApiError(403, 'STATS_PERIOD_OUT_OF_SCOPE', `${scopeDays} days`);
  }
  return { from: from.toISOString(), to: to.toISOString(), timeZone };
}

/** Whether the viewer may see margins and the amounts they cover. */
export const maySeeCosts = (context: RouteContext<unknown>): boolean => holdsPermission(context.session!, 'can_view_purchase_prices');

export interface SealedSalePayload {
  currency: string;
  total_ht_cents: number;
  total_vat_cents: number;
  total_ttc_cents: number;
  by_rate: { vat_rate: number; vat_scheme?: 'margin'; ht_cents: number; vat_cents: number; ttc_cents: number }[];
  adjustments: { kind: string; amount_cents: number }[];
  payments_by_method: { method: string; amount_cents: number }[];
}

export interface SealedSale {
  saleId: string;
  occurredAt: string;
  operatorUserId: string | null;
  terminalId: string;
  cashSessionId: string | null;
  payload: SealedSalePayload;
}

/** The shop's sealed sales whose entry falls within the window, oldest first. */
export function sealedSalesOf(db: Db, shopId: string, window: StatsWindow): SealedSale[] {
  const rows = db
    .prepare(
      `SELECT sale_id, occurred_at, operator_user_id, terminal_id, cash_session_id, payload FROM journal_entries
        WHERE establishment_id = ? AND entry_type = 'sale' AND occurred_at >= ? AND occurred_at <= ?
        ORDER BY occurred_at, sequence_number`,
    )
    .all(shopId, window.from, window.to) as { sale_id: string; occurred_at: string; operator_user_id: string | null; terminal_id: string; cash_session_id: string | null; payload: string }[];
  return rows.map((row) => ({
    saleId: row.sale_id,
    occurredAt: row.occurred_at,
    operatorUserId: row.operator_user_id,
    terminalId: row.terminal_id,
    cashSessionId: row.cash_session_id,
    payload: JSON.parse(row.payload) as SealedSalePayload,
  }));
}

/** A sealed sale's lines as recorded, with the article they name when it is still the shop's. */
export interface SealedLine {
  product_id: string | null;
  product_name: string;
  quantity: number;
  line_ttc_cents: number;
  vat_rate: number;
  stored_value: number;
  category_code: string | null;
  brand: string | null;
  purchase_price_cents: number | null;
  currency: string;
}

export function sealedLinesOf(db: Db, shopId: string, window: StatsWindow): SealedLine[] {
  return db
    .prepare(
      `SELECT l.product_id, l.product_name, l.quantity, l.line_ttc_cents, l.vat_rate, l.stored_value, p.category_code, p.brand, p.purchase_price_cents,
              json_extract(e.payload, '$.currency') AS currency
         FROM journal_entries e
         JOIN sales s ON s.id = e.sale_id AND s.establishment_id = e.establishment_id
         JOIN sale_lines l ON l.sale_id = s.id
         LEFT JOIN products p ON p.id = l.product_id AND p.establishment_id = e.establishment_id
        WHERE e.establishment_id = ? AND e.entry_type = 'sale' AND e.occurred_at >= ? AND e.occurred_at <= ?
        ORDER BY e.occurred_at, l.position`,
    )
    .all(shopId, window.from, window.to) as SealedLine[];
}

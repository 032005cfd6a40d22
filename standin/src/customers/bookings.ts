// A customer's rental bookings as the sheet lists them, from the shop's rental orders that name the customer.

import type { Db } from '../db/database.ts';
import type { SalesPageQuery } from '../sales/sale-record.ts';

// Fixed texts per sort, so that no request text reaches the SQL.
const ORDER_BY = {
  date: { asc: 'o.starts_at ASC, o.id ASC', desc: 'o.starts_at DESC, o.id DESC' },
  total: { asc: 'o.total_ttc_cents ASC, o.starts_at ASC', desc: 'o.total_ttc_cents DESC, o.starts_at DESC' },
} as const;

const IN_PERIOD = 'o.establishment_id = ? AND o.customer_id = ? AND (? IS NULL OR o.starts_at >= ?) AND (? IS NULL OR o.starts_at < ?)';

/** A page of the customer's bookings in the shop, by first day or total. */
export function customerBookingsPage(db: Db, establishmentId: string, customerId: string, query: SalesPageQuery) {
  const parameters = [establishmentId, customerId, query.from, query.from, query.to, query.to];
  const { total } = db.prepare(`SELECT count(*) AS total FROM rental_orders o WHERE ${IN_PERIOD}`).get(...parameters) as { total: number };
  const rows = db
    .prepare(
      `SELECT o.id, 'ORDER' AS kind, o.reference, o.starts_at, e.name AS establishment_name, coalesce(o.total_ttc_cents, 0) AS total_ttc_cents
         FROM rental_orders o JOIN establishments e ON e.id = o.establishment_id
        WHERE ${IN_PERIOD} ORDER BY ${ORDER_BY[query.sort][query.dir]} LIMIT ? OFFSET ?`,
    )
    .all(...parameters, query.pageSize, (query.page - 1) * query.pageSize);
  return { rows, total, page: query.page, page_size: query.pageSize };
}

/** What the customer's bookings starting in the period come to, for the sheet's figures. */
export function customerBookingsCents(db: Db, establishmentId: string, customerId: string, period: { from: string | null; to: string | null }): number {
  const { cents } = db
    .prepare('SELECT coalesce(sum(o.total_ttc_cents), 0) AS cents FROM rental_orders o WHERE o.establishment_id = ? AND o.customer_id = ? AND (? IS NULL OR o.starts_at >= ?) AND (? IS NULL OR o.starts_at <= ?)')
    .get(establishmentId, customerId, period.from, period.from, period.to, period.to) as { cents: number };
  return cents;
}

export interface BookingLink {
  readonly reference: string;
  readonly customerId: string;
  readonly startsAt: string;
  readonly totalCents: number;
}

/** Gives existing rental orders of the shop their customer, first day and total. */
export function linkBookings(db: Db, establishmentId: string, links: readonly BookingLink[]): void {
  const update = db.prepare('UPDATE rental_orders SET customer_id = ?, starts_at = ?, total_ttc_cents = ? WHERE establishment_id = ? AND reference = ?');
  for (const link of links) update.run(link.customerId, link.startsAt, link.totalCents, establishmentId, link.reference);
}

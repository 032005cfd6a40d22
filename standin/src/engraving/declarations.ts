// The shop's declarations of its markings: a selection of rows or every unspecified marking sold
// before a day, deposited on a day that is not after today. The till sends nothing to the operator;
// the service only notes what the shop says it deposited.

import { latestCalendarDay, markingKey, type DeclaredMarkingRow, type MarkingDeclarationBody, type MarkingItem } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import { ApiError } from '../http/errors.ts';
import { dayIn, shopTimeZone, startOfDayIn } from '../priceRules/shop-clock.ts';
import { allMarkingRows, rowsToDeclare, wireRow, type OwnedMarkingRow } from './marking-rows.ts';

export interface DeclarationWrite {
  shop: string;
  userId: string;
  now: Date;
}

/** The rows an explicit selection names, each checked as one of the shop's rows; rows no longer to declare are skipped. */
export function selectedRows(db: Db, shop: string, items: readonly MarkingItem[]): { rows: OwnedMarkingRow[]; skipped: number } {
  const known = new Set(allMarkingRows(db, shop).map(markingKey));
  const pending = new Map<string, OwnedMarkingRow[]>();
  for (const row of rowsToDeclare(db, shop)) pending.set(markingKey(row), [...(pending.get(markingKey(row)) ?? []), row]);
  const asked = new Map(items.map((item) => [markingKey(item), item]));
  const rows: OwnedMarkingRow[] = [];
  let skipped = 0;
  for (const [key, item] of asked) {
    if (!known.has(key)) throw new ApiError(404, 'INVALID_MARKING_SELECTION', item.sale_line_unit_id);
    // An assignment whose owner changed since the till showed it waits to be seen again.
    const current = (pending.get(key) ?? []).filter((row) => item.event === 'release' || (row.customer_id ?? null) === item.customer_id);
    if (current.length === 0) skipped += 1;
    else rows.push(...current);
  }
  return { rows, skipped };
}

/** The unspecified assignments still to declare, sold before the shop's day. */
function unspecifiedBefore(db: Db, shop: string, day: string, now: Date): OwnedMarkingRow[] {
  if (day > latestCalendarDay(now)) throw new ApiError(400, 'INVALID_MARKING_SELECTION', 'pending_before');
  const before = startOfDayIn(day, shopTimeZone(db, shop)).toISOString();
  return rowsToDeclare(db, shop).filter((row) => row.event === 'assignment' && row.marking_origin === null && row.sold_at! < before);
}

export function declareMarkings(db: Db, write: DeclarationWrite, body: MarkingDeclarationBody): { declared: number; skipped: number } {
  const today = dayIn(write.now, shopTimeZone(db, write.shop));
  if (body.declared_on > today) throw new ApiError(422, 'MARKING_DECLARATION_IN_FUTURE');
  return db.transaction(() => {
    const { rows, skipped } = Array.isArray(body.scope) ? selectedRows(db, write.shop, body.scope) : { rows: unspecifiedBefore(db, write.shop, body.scope.pending_before, write.now), skipped: 0 };
    const insert = db.prepare(
      `INSERT INTO marking_declarations (id, establishment_id, sale_line_unit_id, event, fnuci, customer_id, declared_on, note, author_user_id, row, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    const at = write.now.toISOString();
    for (const row of rows) {
      insert.run(orderedId(), write.shop, row.sale_line_unit_id, row.event, row.fnuci, row.customer_id ?? null, body.declared_on, body.note, write.userId, JSON.stringify(wireRow(row)), at);
    }
    return { declared: new Set(rows.map(markingKey)).size, skipped };
  })();
}

/** The latest declarations, newest first. */
export function declaredRows(db: Db, shop: string, limit: number): { rows: DeclaredMarkingRow[]; has_more: boolean } {
  const found = db
    .prepare(
      `SELECT d.id, d.declared_on, d.note, d.row, NULLIF(trim(COALESCE(u.first_name, '') || ' ' || COALESCE(u.last_name, '')), '') AS author_name
         FROM marking_declarations d LEFT JOIN users u ON u.id = d.author_user_id
        WHERE d.establishment_id = ? ORDER BY d.created_at DESC, d.id DESC LIMIT ?`,
    )
    .all(shop, limit + 1) as { id: string; declared_on: string; note: string | null; row: string; author_name: string | null }[];
  const rows = found.slice(0, limit).map(({ row, ...declaration }) => ({ ...(JSON.parse(row) as DeclaredMarkingRow), ...declaration }));
  return { rows, has_more: found.length > limit };
}

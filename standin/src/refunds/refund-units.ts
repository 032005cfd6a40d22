// The serialised units a refund takes back: those the till named, else the line's first units still
// out (a pack's lines give theirs so too). Each is marked returned on the sale and kept with the refund, so that restocking puts that
// very unit back on the shelf.

import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';

interface RefundLineUnits {
  sale_line_id: string;
  quantity: number;
  sale_line_unit_ids?: readonly string[] | undefined;
}

interface LineUnitRow {
  id: string;
  returned: number;
  traded_in: number;
}

/**
 * The sale's units the refund takes back, checked: those the till named on a line (units of that
 * line, still out, no more than its quantity), then the line's first units still out for the rest
 * of what it gives back (all of it when none is named, its packs' share otherwise).
 */
export function refundUnitsOf(db: Db, saleId: string, asked: readonly RefundLineUnits[], refunded: readonly { sale_line_id: string; quantity: number }[]): string[] {
  return refunded.flatMap(({ sale_line_id, quantity }) => {
    const units = db.prepare('SELECT id, returned, traded_in FROM sale_line_units WHERE sale_id = ? AND sale_line_id = ? ORDER BY rowid').all(saleId, sale_line_id) as LineUnitRow[];
    const line = asked.find((candidate) => candidate.sale_line_id === sale_line_id);
    const named = line ? namedUnitsOf(units, line) : [];
    const rest = quantity - (named.length > 0 ? line!.quantity : 0);
    const free = units.filter((unit) => unit.returned === 0 && unit.traded_in === 0 && !named.includes(unit.id)).slice(0, rest);
    return [...named, ...free.map((unit) => unit.id)];
  });
}

function namedUnitsOf(units: readonly LineUnitRow[], line: RefundLineUnits): readonly string[] {
  const named = line.sale_line_unit_ids ?? [];
  if (new Set(named).size !== named.length || named.length > line.quantity) throw new ApiError(400, 'INVALID_REFUND_LINE', line.sale_line_id);
  for (const id of named) {
    const unit = units.find((candidate) => candidate.id === id);
    if (!unit) throw new ApiError(400, 'INVALID_REFUND_LINE', id);
    if (unit.traded_in === 1) throw new ApiError(409, 'RETURN_UNIT_TRADED_IN', id);
    // Returned meanwhile by another refund: the till reads the lines again.
    if (unit.returned === 1) throw new ApiError(409, 'REFUND_QUANTITY_EXCEEDS_REFUNDABLE', id);
  }
  return named;
}

/** The units leave the sale as returned and stay with the refund that took them. */
export function markUnitsReturned(db: Db, refundEntryId: string, unitIds: readonly string[]): void {
  for (const id of unitIds) {
    db.prepare('UPDATE sale_line_units SET returned = 1 WHERE id = ?').run(id);
    db.prepare('INSERT INTO refund_units (refund_entry_id, sale_line_unit_id) VALUES (?, ?)').run(refundEntryId, id);
  }
}

/** Up to `count` of the refund's units of this line, not yet back, go back in stock. */
export function restockRefundUnits(db: Db, refundEntryId: string, saleLineId: string, count: number, at: string): void {
  const units = db
    .prepare(
      `SELECT r.sale_line_unit_id, u.tracked_item_id FROM refund_units r JOIN sale_line_units u ON u.id = r.sale_line_unit_id
        WHERE r.refund_entry_id = ? AND u.sale_line_id = ? AND r.restocked_at IS NULL ORDER BY r.rowid LIMIT ?`,
    )
    .all(refundEntryId, saleLineId, count) as { sale_line_unit_id: string; tracked_item_id: string }[];
  for (const unit of units) {
    db.prepare("UPDATE tracked_items SET state = 'in_stock' WHERE id = ?").run(unit.tracked_item_id);
    db.prepare('UPDATE refund_units SET restocked_at = ? WHERE refund_entry_id = ? AND sale_line_unit_id = ?').run(at, refundEntryId, unit.sale_line_unit_id);
  }
}

/** How many units of this line the refund took back, and how many of them are back in stock. */
export function refundUnitCountsOf(db: Db, refundEntryId: string, saleLineId: string): { taken: number; restocked: number } {
  return db
    .prepare(
      `SELECT count(*) AS taken, count(r.restocked_at) AS restocked FROM refund_units r JOIN sale_line_units u ON u.id = r.sale_line_unit_id
        WHERE r.refund_entry_id = ? AND u.sale_line_id = ?`,
    )
    .get(refundEntryId, saleLineId) as { taken: number; restocked: number };
}

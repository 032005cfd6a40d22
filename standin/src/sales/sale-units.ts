// The serialised units a sale sold: taken off the shelf when the sale is recorded, read back on the
// sale's record, and swapped for another unit of the same article while the sale's drawer is open.

import { markSaleInvoiceOutdated } from '../invoices/sale-fields.ts';
import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import { ApiError } from '../http/errors.ts';
import { appendEntry } from '../journal/chain.ts';

interface UnitRow {
  id: string;
  establishment_id: string;
  product_id: string;
  variant_id: string | null;
  serial_number: string | null;
  state: string;
  for_sale: number;
}

const identifierOf = (unit: Pick<UnitRow, 'id' | 'serial_number'>) => unit.serial_number ?? unit.id.slice(0, 8);

function sellableUnit(db: Db, establishmentId: string, id: string, article: { product_id: string; variant_id: string | null }): UnitRow {
  const unit = db.prepare('SELECT * FROM tracked_items WHERE id = ? AND establishment_id = ?').get(id, establishmentId) as UnitRow | undefined;
  if (!unit) throw new ApiError(404, 'TRACKED_ITEM_NOT_FOUND', id);
  if (unit.product_id !== article.product_id || (unit.variant_id ?? null) !== (article.variant_id ?? null)) throw new ApiError(409, 'UNIT_MISMATCH', id);
  if (unit.state !== 'in_stock' || unit.for_sale !== 1) throw new ApiError(409, 'UNIT_NOT_SELLABLE', id);
  return unit;
}

interface SoldLine {
  product_id: string;
  quantity: number;
  variant_id?: string | null;
  tracked_item_ids?: readonly string[] | undefined;
}

/** Each line's units, checked as the shop's sellable units of its article, join the sale and leave the shelf. */
export function recordSaleUnits(db: Db, establishmentId: string, saleId: string, lines: readonly SoldLine[]): void {
  const lineIds = (db.prepare('SELECT id FROM sale_lines WHERE sale_id = ? ORDER BY position').all(saleId) as { id: string }[]).map((row) => row.id);
  lines.forEach((line, position) => {
    const ids = new Set(line.tracked_item_ids ?? []);
    if (ids.size !== (line.tracked_item_ids ?? []).length || ids.size > line.quantity) throw new ApiError(400, 'INVALID_TRACKED_ITEMS', String(position));
    for (const id of ids) {
      sellableUnit(db, establishmentId, id, { product_id: line.product_id, variant_id: line.variant_id ?? null });
      db.prepare("UPDATE tracked_items SET state = 'sold' WHERE id = ?").run(id);
      db.prepare('INSERT INTO sale_line_units (id, sale_id, sale_line_id, tracked_item_id) VALUES (?, ?, ?, ?)').run(orderedId(), saleId, lineIds[position], id);
    }
  });
}

/** What the sealed line keeps of its units: their ids, when it sold any. */
export const sealedUnitsOf = (line: SoldLine) => (line.tracked_item_ids && line.tracked_item_ids.length > 0 ? { tracked_item_ids: [...line.tracked_item_ids] } : {});

export interface SaleUnitView {
  id: string;
  tracked_item_id: string;
  identifier: string;
  returned: boolean;
  traded_in: boolean;
}

/** The sale's units by the id of their line. */
export function saleUnitsByLine(db: Db, saleId: string): Map<string, SaleUnitView[]> {
  const rows = db
    .prepare(
      `SELECT u.id, u.sale_line_id, u.tracked_item_id, u.returned, u.traded_in, t.serial_number
         FROM sale_line_units u JOIN tracked_items t ON t.id = u.tracked_item_id WHERE u.sale_id = ? ORDER BY u.rowid`,
    )
    .all(saleId) as { id: string; sale_line_id: string; tracked_item_id: string; returned: number; traded_in: number; serial_number: string | null }[];
  const byLine = new Map<string, SaleUnitView[]>();
  for (const row of rows) {
    const unit = { id: row.id, tracked_item_id: row.tracked_item_id, identifier: identifierOf({ id: row.tracked_item_id, serial_number: row.serial_number }), returned: row.returned === 1, traded_in: row.traded_in === 1 };
    byLine.set(row.sale_line_id, [...(byLine.get(row.sale_line_id) ?? []), unit]);
  }
  return byLine;
}

/** The article's (and variant's) units on the shelf and offered for sale. */
export function sellableUnitsOf(db: Db, establishmentId: string, productId: string, variantId: string | null) {
  const rows = db
    .prepare(
      `SELECT id, serial_number FROM tracked_items WHERE establishment_id = ? AND product_id = ? AND variant_id IS ? AND state = 'in_stock' AND for_sale = 1
        ORDER BY serial_number, id`,
    )
    .all(establishmentId, productId, variantId) as { id: string; serial_number: string | null }[];
  return rows.map((row) => ({ id: row.id, identifier: identifierOf(row) }));
}

export interface UnitCorrectionWrite {
  establishmentId: string;
  terminalId: string;
  operatorUserId: string;
  at: string;
}

interface SoldUnitRow {
  id: string;
  tracked_item_id: string;
  returned: number;
  traded_in: number;
  product_id: string;
  variant_id: string | null;
  serial_number: string | null;
}

/**
 * Swaps sold units for other sellable units of the same article and variant, while the sale's cash
 * session is open: the old unit goes back on the shelf, the new one is sold, and a correction entry
 * seals both. The caller's transaction holds it together.
 */
export function correctSaleUnits(db: Db, write: UnitCorrectionWrite, saleId: string, corrections: readonly { sale_line_unit_id: string; tracked_item_id: string }[]) {
  const sale = db
    .prepare('SELECT s.id, s.receipt_number, s.cash_session_id, c.status FROM sales s JOIN cash_sessions c ON c.id = s.cash_session_id WHERE s.id = ? AND s.establishment_id = ?')
    .get(saleId, write.establishmentId) as { id: string; receipt_number: string; cash_session_id: string; status: string } | undefined;
  if (!sale) throw new ApiError(404, 'SALE_NOT_FOUND');
  if (sale.status !== 'open') throw new ApiError(409, 'UNIT_SESSION_CLOSED');
  if (new Set(corrections.map((change) => change.sale_line_unit_id)).size !== corrections.length) throw new ApiError(400, 'ENGRAVING_CORRECTION_FAILED');
  if (new Set(corrections.map((change) => change.tracked_item_id)).size !== corrections.length) throw new ApiError(400, 'ENGRAVING_CORRECTION_FAILED');
  const changes = corrections.map((change) => {
    const sold = db
      .prepare(
        `SELECT u.id, u.tracked_item_id, u.returned, u.traded_in, l.product_id, l.variant_id, t.serial_number
           FROM sale_line_units u JOIN sale_lines l ON l.id = u.sale_line_id JOIN tracked_items t ON t.id = u.tracked_item_id
          WHERE u.id = ? AND u.sale_id = ?`,
      )
      .get(change.sale_line_unit_id, sale.id) as SoldUnitRow | undefined;
    if (!sold) throw new ApiError(404, 'SALE_LINE_UNIT_NOT_FOUND', change.sale_line_unit_id);
    if (sold.returned === 1 || sold.traded_in === 1) throw new ApiError(409, 'ENGRAVING_CORRECTION_FAILED', change.sale_line_unit_id);
    if (sold.tracked_item_id === change.tracked_item_id) throw new ApiError(409, 'ENGRAVING_CORRECTION_FAILED', change.sale_line_unit_id);
    const next = sellableUnit(db, write.establishmentId, change.tracked_item_id, sold);
    return { sold, next };
  });
  for (const { sold, next } of changes) {
    db.prepare("UPDATE tracked_items SET state = 'in_stock' WHERE id = ?").run(sold.tracked_item_id);
    db.prepare("UPDATE tracked_items SET state = 'sold' WHERE id = ?").run(next.id);
    db.prepare('UPDATE sale_line_units SET tracked_item_id = ? WHERE id = ?').run(next.id, sold.id);
  }
  // The sale's invoice keeps naming the units it was issued with.
  markSaleInvoiceOutdated(db, { id: sale.id, establishment_id: write.establishmentId }, changes.map(({ sold }) => identifierOf({ id: sold.tracked_item_id, serial_number: sold.serial_number })));
  return appendEntry(db, {
    establishmentId: write.establishmentId,
    terminalId: write.terminalId,
    entryType: 'correction',
    occurredAt: write.at,
    amountTotalCents: 0,
    operatorUserId: write.operatorUserId,
    cashSessionId: sale.cash_session_id,
    payload: {
      correction_kind: 'sale_line_unit',
      sale_id: sale.id,
      receipt_number: sale.receipt_number,
      units: changes.map(({ sold, next }) => ({
        sale_line_unit_id: sold.id,
        previous_tracked_item_id: sold.tracked_item_id,
        previous_identifier: identifierOf({ id: sold.tracked_item_id, serial_number: sold.serial_number }),
        tracked_item_id: next.id,
        identifier: identifierOf(next),
      })),
    },
  });
}

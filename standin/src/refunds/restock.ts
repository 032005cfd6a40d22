// Putting a refund's units back on the shelf: each unit of a counted article enters stock again
// once, as a `sale_reversal` movement of the central ledger, and the refund keeps what went back.

import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import { ApiError } from '../http/errors.ts';
import { appendStockMovement } from '../stock/ledger.ts';
import type { SealedRefund } from './refund-state.ts';
import { refundUnitCountsOf, restockRefundUnits } from './refund-units.ts';

interface RestockLine {
  sale_line_id: string;
  product_id: string;
  variant_id: string | null;
  /** Units the refund took back of this line. */
  refunded: number;
  restocked: number;
  /** Whether the article's stock is counted; an uncounted one comes back through its serialised units alone. */
  counted: boolean;
}

/** The refund's lines whose article's stock is counted or whose serialised units it took, with what each already put back. */
function restockLinesOf(db: Db, refund: SealedRefund): RestockLine[] {
  const restocked = new Map(
    (db.prepare('SELECT sale_line_id, sum(units) AS units FROM refund_restocks WHERE refund_entry_id = ? GROUP BY sale_line_id').all(refund.entryId) as { sale_line_id: string; units: number }[]).map(
      (row) => [row.sale_line_id, row.units],
    ),
  );
  return refund.payload.lines.flatMap((line): RestockLine[] => {
    const sold = db
      .prepare(
        `SELECT l.product_id, l.variant_id, l.stored_value, coalesce(v.stock_qty, p.stock_qty) AS stock_qty
           FROM sale_lines l JOIN products p ON p.id = l.product_id LEFT JOIN product_variants v ON v.id = l.variant_id
          WHERE l.id = ?`,
      )
      .get(line.sale_line_id) as { product_id: string; variant_id: string | null; stored_value: number; stock_qty: number | null } | undefined;
    if (!sold || sold.stored_value === 1) return [];
    const base = { sale_line_id: line.sale_line_id, product_id: sold.product_id, variant_id: sold.variant_id };
    if (sold.stock_qty !== null) return [{ ...base, refunded: line.quantity, restocked: restocked.get(line.sale_line_id) ?? 0, counted: true }];
    const units = refundUnitCountsOf(db, refund.entryId, line.sale_line_id);
    return units.taken > 0 ? [{ ...base, refunded: units.taken, restocked: units.restocked, counted: false }] : [];
  });
}

/** What a refund can still put back: its units of counted articles not yet back in stock. */
export function restockStateOf(db: Db, refund: SealedRefund) {
  const lines = restockLinesOf(db, refund);
  const refundedUnits = lines.reduce((sum, line) => sum + line.refunded, 0);
  const restockedUnits = lines.reduce((sum, line) => sum + line.restocked, 0);
  return { applies: lines.length > 0, refundedUnits, pendingUnits: refundedUnits - restockedUnits };
}

export interface RestockWriter {
  db: Db;
  establishmentId: string;
  terminalId: string | null;
  operatorUserId: string;
  at: string;
}

/**
 * Brings the refund's units back in stock up to `units` in all (the refund's lines in order): a
 * call naming what is already back writes nothing, so a retry never enters the same unit twice.
 */
export function restockRefund(writer: RestockWriter, refund: SealedRefund, units: number) {
  const lines = restockLinesOf(writer.db, refund);
  const refundedUnits = lines.reduce((sum, line) => sum + line.refunded, 0);
  if (lines.length === 0) throw new ApiError(409, 'RESTOCK_NOT_APPLICABLE', 'the refund holds no article whose stock is counted, nor any serialised unit');
  if (units > refundedUnits) throw new ApiError(409, 'RESTOCK_EXCEEDS_REFUNDED', `${units} asked for ${refundedUnits} refunded`);
  let wanted = units - lines.reduce((sum, line) => sum + line.restocked, 0);
  const movements: string[] = [];
  for (const line of lines) {
    const take = Math.min(line.refunded - line.restocked, wanted);
    if (take <= 0) continue;
    restockRefundUnits(writer.db, refund.entryId, line.sale_line_id, take, writer.at);
    wanted -= take;
    if (!line.counted) continue;
    const movement = appendStockMovement(writer.db, {
      establishmentId: writer.establishmentId,
      productId: line.product_id,
      variantId: line.variant_id,
      quantityDelta: take,
      reason: 'sale_reversal',
      source: 'refund',
      comment: refund.payload.refund_receipt_number,
      operatorUserId: writer.operatorUserId,
      terminalId: writer.terminalId,
      at: writer.at,
    });
    writer.db.prepare('INSERT INTO refund_restocks (id, refund_entry_id, sale_line_id, units, stock_movement_id, created_at) VALUES (?, ?, ?, ?, ?, ?)').run(
      orderedId(), refund.entryId, line.sale_line_id, take, movement.id, writer.at,
    );
    movements.push(movement.id);
  }
  return { refund_entry_id: refund.entryId, stock_movement_ids: movements, ...restockReplyOf(restockStateOf(writer.db, refund)) };
}

const restockReplyOf = (state: ReturnType<typeof restockStateOf>) => ({ refunded_units: state.refundedUnits, pending_units: state.pendingUnits });

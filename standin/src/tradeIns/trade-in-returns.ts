// What a return does to the objects a sale took in trade: each one still in the shop can go back to
// its seller or have its share paid back in cash, once; the register keeps which, and an object
// given back leaves the stock.

import type { TradeInOutcome, TradeInPart } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { appendStockMovement } from '../stock/ledger.ts';

interface ObjectRow {
  id: string;
  register_no: number;
  kind: string;
  brand: string | null;
  model: string | null;
  serial_number: string | null;
  value_cents: number;
  product_id: string;
  variant_id: string | null;
  stock_qty: number | null;
  unwound: 'given_back' | 'money_refund' | null;
}

/** Why an object can only stay as credit now, or null while every outcome is open. */
function warningOf(row: ObjectRow): string | null {
  if (row.unwound) return row.unwound === 'given_back' ? 'already_given_back' : 'already_paid_back';
  // Counted stock without a unit left: the object was sold on and cannot be handed back.
  return row.stock_qty !== null && row.stock_qty < 1 ? 'sold_on' : null;
}

function outcomesOf(row: ObjectRow): TradeInOutcome[] {
  if (row.unwound) return ['avoir'];
  return warningOf(row) ? ['avoir', 'money'] : ['avoir', 'give_back', 'money'];
}

/** The sale's traded-in objects in their order, with the outcomes a return may still choose. */
export function tradeInObjectsOf(db: Db, saleId: string) {
  const rows = db
    .prepare(
      `SELECT t.id, t.register_no, t.kind, t.brand, t.model, t.serial_number, t.value_cents, t.product_id, t.variant_id,
         coalesce(v.stock_qty, p.stock_qty) AS stock_qty, r.outcome AS unwound
       FROM trade_ins t JOIN products p ON p.id = t.product_id LEFT JOIN product_variants v ON v.id = t.variant_id
       LEFT JOIN trade_in_returns r ON r.trade_in_id = t.id
       WHERE t.sale_id = ? ORDER BY t.position`,
    )
    .all(saleId) as ObjectRow[];
  return rows.map((row) => ({
    trade_in_id: row.id,
    value_cents: row.value_cents,
    label: [row.brand, row.model].filter(Boolean).join(' ') || row.kind,
    register_no: row.register_no,
    serial_number: row.serial_number,
    warning: warningOf(row),
    outcomes: outcomesOf(row),
  }));
}

export interface TradeInReturnWriter {
  db: Db;
  establishmentId: string;
  operatorUserId: string;
  terminalId: string;
  at: string;
}

/** Records the objects a refund unwound; an object given back leaves the stock it entered. */
export function recordTradeInReturns(writer: TradeInReturnWriter, parts: readonly TradeInPart[], refundEntryId: string): void {
  const { db } = writer;
  for (const part of parts) {
    if (!part.record) continue;
    db.prepare('INSERT INTO trade_in_returns (trade_in_id, establishment_id, outcome, amount_cents, refund_entry_id, created_at) VALUES (?, ?, ?, ?, ?, ?)').run(
      part.trade_in_id, writer.establishmentId, part.record, part.share_cents, refundEntryId, writer.at,
    );
    if (part.record !== 'given_back') continue;
    const object = db.prepare('SELECT product_id, variant_id FROM trade_ins WHERE id = ?').get(part.trade_in_id) as { product_id: string; variant_id: string | null };
    appendStockMovement(db, {
      establishmentId: writer.establishmentId,
      productId: object.product_id,
      variantId: object.variant_id,
      quantityDelta: -1,
      reason: 'trade_in_given_back',
      source: 'trade_in',
      operatorUserId: writer.operatorUserId,
      terminalId: writer.terminalId,
      at: writer.at,
    });
  }
}

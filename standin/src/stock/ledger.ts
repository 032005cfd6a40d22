import type { MovementSource, StockMovementRecord } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import { ApiError } from '../http/errors.ts';

/** Where a movement comes from; each writer of stock names itself. */
export type { MovementSource };

export interface MovementEntry {
  establishmentId: string;
  productId: string;
  variantId?: string | null;
  /** Signed: positive enters stock, negative takes it out. */
  quantityDelta: number;
  reason: string;
  source: MovementSource;
  /** The article's stock was not counted: the quantity becomes its starting stock. */
  openTracking?: boolean;
  comment?: string | null;
  unitCostCents?: number | null;
  beneficiaryCustomerId?: string | null;
  givenUnitValueTtcCents?: number | null;
  bestBefore?: string | null;
  operatorUserId?: string | null;
  terminalId?: string | null;
  reversesId?: string | null;
  at?: string;
}

type StoredFields =
  | 'id' | 'product_id' | 'variant_id' | 'quantity_delta' | 'direction' | 'reason' | 'source' | 'stock_before' | 'stock_after'
  | 'comment' | 'unit_cost_cents' | 'beneficiary_customer_id' | 'given_unit_value_ttc_cents' | 'best_before'
  | 'operator_user_id' | 'terminal_id' | 'reverses_id' | 'reversed_by_id' | 'created_at';

/** A ledger row: the stored part of the movement record, as SQLite keeps it. */
export interface MovementRow extends Pick<StockMovementRecord, StoredFields> {
  establishment_id: string;
  opened_tracking: number;
}

/**
 * The insert of a ledger row, written once from the row's own fields (every row is built by the one
 * literal below, so its fields always come in that order) and bound by position: a sale appends
 * several movements, and binding 21 named parameters costs more than the insert itself.
 */
let insertMovement: string | undefined;
const insertMovementOf = (row: MovementRow) =>
  (insertMovement ??= `INSERT INTO stock_movements (${Object.keys(row).join(', ')}) VALUES (${Object.keys(row).map(() => '?').join(', ')})`);

interface CountedRow {
  stock_qty: number | null;
  sellable_qty: number | null;
}

/**
 * Appends one movement and moves the counted quantity of the article (or its variant) with it,
 * in one transaction: the ledger and the counters can never disagree. Whether a movement may
 * take stock below zero is the caller's rule (a manual exit may not; a sale of a miscounted
 * article must still be recorded).
 */
export function appendStockMovement(db: Db, entry: MovementEntry): MovementRow {
  if (!Number.isSafeInteger(entry.quantityDelta) || entry.quantityDelta === 0) {
    throw new ApiError(400, 'INVALID_QUANTITY');
  }
  // Inside the caller's transaction (a sale's) the movement commits or rolls back with it.
  const inTransaction = (write: () => MovementRow) => (db.inTransaction ? write() : db.transaction(write)());
  return inTransaction(() => {
    const article = db.prepare('SELECT 1 FROM products WHERE id = ? AND establishment_id = ?').get(entry.productId, entry.establishmentId);
    if (!article) throw new ApiError(404, 'PRODUCT_NOT_FOUND');
    const target = entry.variantId
      ? { table: 'product_variants', id: entry.variantId, owned: 'product_id = ?' }
      : { table: 'products', id: entry.productId, owned: 'id = ?' };
    const counted = db
      .prepare(`SELECT stock_qty, sellable_qty FROM ${target.table} WHERE id = ? AND ${target.owned}`)
      .get(target.id, entry.productId) as CountedRow | undefined;
    if (!counted) throw new ApiError(404, 'VARIANT_NOT_FOUND');
    if (entry.openTracking && counted.stock_qty !== null) throw new ApiError(409, 'ALREADY_TRACKED');
    if (!entry.openTracking && counted.stock_qty === null) throw new ApiError(409, 'STOCK_NOT_COUNTED');

    const before = counted.stock_qty;
    const after = (before ?? 0) + entry.quantityDelta;
    const sellableAfter = counted.sellable_qty === null ? null : counted.sellable_qty + entry.quantityDelta;
    db.prepare(`UPDATE ${target.table} SET stock_qty = ?, sellable_qty = ? WHERE id = ?`).run(after, sellableAfter, target.id);

    const row: MovementRow = {
      id: orderedId(),
      establishment_id: entry.establishmentId,
      product_id: entry.productId,
      variant_id: entry.variantId ?? null,
      quantity_delta: entry.quantityDelta,
      direction: entry.quantityDelta > 0 ? 'in' : 'out',
      reason: entry.reason,
      source: entry.source,
      stock_before: before,
      stock_after: after,
      opened_tracking: entry.openTracking ? 1 : 0,
      comment: entry.comment ?? null,
      unit_cost_cents: entry.unitCostCents ?? null,
      beneficiary_customer_id: entry.beneficiaryCustomerId ?? null,
      given_unit_value_ttc_cents: entry.givenUnitValueTtcCents ?? null,
      best_before: entry.bestBefore ?? null,
      operator_user_id: entry.operatorUserId ?? null,
      terminal_id: entry.terminalId ?? null,
      reverses_id: entry.reversesId ?? null,
      reversed_by_id: null,
      created_at: entry.at ?? new Date().toISOString(),
    };
    db.prepare(insertMovementOf(row)).run(Object.values(row));
    if (row.reverses_id) {
      db.prepare('UPDATE stock_movements SET reversed_by_id = ? WHERE id = ?').run(row.id, row.reverses_id);
    }
    return row;
  });
}

import { randomUUID } from 'node:crypto';
import type { VariantInput } from '@tarvo/caisse-core';
import type { Db } from '../../db/database.ts';
import { ApiError } from '../../http/errors.ts';
import { assertBarcodesFree, liveVariantRows, openCounting, productRow } from './store.ts';

/**
 * Replaces an article's live variants with the list given: rows with an id are kept (an archived
 * one comes back), rows without one are created, live ones left out are archived. A saved
 * variant's stock belongs to the ledger and is never taken from the list. Returns whether stock moved.
 */
export function replaceVariants(db: Db, establishmentId: string, productId: string, inputs: VariantInput[], at: string): boolean {
  const article = productRow(db, establishmentId, productId);
  // A pack is made of other articles' slots; it has no sizes of its own.
  if (article.type === 'pack') throw new ApiError(409, 'PACK_HAS_NO_VARIANTS');
  const known = new Map(liveVariantRows(db, productId, true).map((variant) => [variant.id, variant]));
  for (const input of inputs) {
    if (input.id && !known.has(input.id)) throw new ApiError(404, 'VARIANT_NOT_FOUND', input.id);
  }
  const keptIds = new Set(inputs.flatMap((input) => (input.id ? [input.id] : [])));
  const leaving = [...known.values()].filter((variant) => variant.archived_at === null && !keptIds.has(variant.id));
  const stocked = leaving.filter((variant) => (variant.stock_qty ?? 0) > 0);
  if (stocked.length > 0) throw new ApiError(409, 'VARIANT_HAS_STOCK', stocked.map((variant) => variant.label).join(', '));

  const codes = inputs.map((input) => input.barcode ?? null).filter((code): code is string => code !== null);
  const repeated = codes.find((code, index) => codes.indexOf(code) !== index || code === article.barcode);
  if (repeated) throw new ApiError(409, 'BARCODE_ALREADY_USED', repeated);
  assertBarcodesFree(db, establishmentId, codes, { productId });

  const service = article.type === 'service';
  let stockMoved = false;
  for (const variant of leaving) db.prepare('UPDATE product_variants SET archived_at = ? WHERE id = ?').run(at, variant.id);
  for (const [position, input] of inputs.entries()) {
    const fields = {
      position,
      label: input.label,
      barcode: input.barcode ?? null,
      price_cents: input.price_cents ?? null,
      labour_minutes: service ? (input.labour_minutes ?? null) : null,
    };
    if (input.id) {
      db.prepare(
        'UPDATE product_variants SET position = @position, label = @label, barcode = @barcode, price_cents = @price_cents, labour_minutes = @labour_minutes, archived_at = NULL WHERE id = @id',
      ).run({ ...fields, id: input.id });
      continue;
    }
    const id = randomUUID();
    db.prepare(
      `INSERT INTO product_variants (id, product_id, position, label, barcode, price_cents, labour_minutes, for_sale, for_rental, created_at)
       VALUES (@id, @product_id, @position, @label, @barcode, @price_cents, @labour_minutes, @for_sale, @for_rental, @created_at)`,
    ).run({ ...fields, id, product_id: productId, for_sale: article.for_sale, for_rental: article.for_rental, created_at: at });
    if (!service && input.stock_qty !== null && input.stock_qty !== undefined) {
      stockMoved = openCounting(db, { establishmentId, productId, variantId: id, quantity: input.stock_qty }) || stockMoved;
    }
  }
  db.prepare('UPDATE products SET updated_at = ? WHERE id = ?').run(at, productId);
  return stockMoved;
}

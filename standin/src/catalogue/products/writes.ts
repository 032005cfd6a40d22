import {
  checkFixedPackFloor,
  checkProductRules,
  isCurrencyCode,
  type PackCompositionInput,
  type ProductInput,
  type ProductRecord,
  type ProductUpdate,
} from '@tarvo/caisse-core';
import type { Db } from '../../db/database.ts';
import { ApiError } from '../../http/errors.ts';
import { brickShelves } from '../taxonomy/tree.ts';
import { assertBarcodesFree, assertReferenceFree, columnsOf, insertProduct, openCounting, productRow, updateProductColumns, type ProductRow } from './store.ts';

// The writes of an article shared by the single routes, the batch and the quick article.

export interface WriteOutcome {
  id: string;
  stockMoved: boolean;
}

const shelfOfBrick = brickShelves();

/** Goods are shelved by their classification: a brick given decides the shop shelf, never a shelf typed by hand. */
function shelved<T extends { gpc_category_id?: number | null; category_code?: string | null }>(fields: T): T {
  if (fields.gpc_category_id === undefined || fields.gpc_category_id === null) return fields;
  return { ...fields, category_code: shelfOfBrick.get(fields.gpc_category_id) ?? null };
}

/** What this service cannot carry yet is refused by name, never silently dropped. */
function refuseUnavailable(fields: Partial<ProductInput> & { variant_channels?: { for_rental?: boolean }[] }): void {
  if (fields.suppliers && fields.suppliers.length > 0) throw new ApiError(409, 'SUPPLIERS_UNAVAILABLE');
  if (fields.initial_units && fields.initial_units.length > 0) throw new ApiError(409, 'TRACKED_UNITS_UNAVAILABLE');
  if (fields.for_rental || fields.variant_channels?.some((channel) => channel.for_rental)) throw new ApiError(409, 'RENTAL_REQUIRES_PLATFORM_LINK');
}

interface PackOptionRow {
  id: string;
  type: string;
  for_sale: number;
  archived_at: string | null;
  price_cents: number | null;
  eco_part_ttc_cents: number;
}

/** Every option must be a sellable article of the shop, and a fixed price must cover the cheapest choice. */
function checkPackOptions(db: Db, establishmentId: string, pack: PackCompositionInput, priceCents: number | null | undefined): void {
  const option = db.prepare('SELECT id, type, for_sale, archived_at, price_cents, eco_part_ttc_cents FROM products WHERE id = ? AND establishment_id = ?');
  const rows = new Map<string, PackOptionRow>();
  for (const slot of pack.slots) {
    for (const { product_id } of slot.options) {
      const row = option.get(product_id, establishmentId) as PackOptionRow | undefined;
      if (!row) throw new ApiError(409, 'PACK_OPTION_NOT_FOUND', product_id);
      if (row.type === 'pack' || row.for_sale !== 1 || row.archived_at !== null) throw new ApiError(409, 'PACK_OPTION_NOT_SELLABLE', product_id);
      rows.set(product_id, row);
    }
  }
  if (pack.pricing_mode !== 'fixed' || priceCents === null || priceCents === undefined) return;
  const shop = db.prepare('SELECT currency FROM establishments WHERE id = ?').get(establishmentId) as { currency: string };
  if (!isCurrencyCode(shop.currency)) return;
  const slots = pack.slots.map((slot) => ({
    slotQuantity: slot.quantity,
    options: slot.options.map((entry) => ({
      unitPriceCents: rows.get(entry.product_id)!.price_cents,
      extraCents: slot.options.length > 1 ? (entry.extra_cents ?? 0) : 0,
      ecoPartCents: rows.get(entry.product_id)!.eco_part_ttc_cents,
    })),
  }));
  const breach = checkFixedPackFloor(priceCents, slots, shop.currency);
  if (!breach) return;
  const chosen = breach.optionIndexes.map((optionIndex, slotIndex) => pack.slots[slotIndex]!.options[optionIndex]!);
  const lowering = chosen.filter((entry) => (entry.extra_cents ?? 0) < 0).map((entry) => entry.product_id);
  if (lowering.length > 0) throw new ApiError(409, 'PACK_FIXED_PRICE_TOO_LOW', lowering.join(','));
  throw new ApiError(409, 'PACK_PRICE_BELOW_ECO_PART', chosen[0]!.product_id);
}

function checkScheme(vatScheme: string | undefined, tracksUnits: boolean): void {
  if (vatScheme === 'margin' && !tracksUnits) throw new ApiError(409, 'MARGIN_SCHEME_REQUIRES_TRACKING');
}

export function createProduct(db: Db, establishmentId: string, input: ProductInput & { needs_completion?: boolean }, at: string): WriteOutcome {
  refuseUnavailable(input);
  checkScheme(input.vat_scheme, input.tracks_units ?? false);
  if (input.pack) checkPackOptions(db, establishmentId, input.pack, input.price_cents);
  assertBarcodesFree(db, establishmentId, [input.barcode]);
  assertReferenceFree(db, establishmentId, input.reference);
  const { stock_qty: stock, ...fields } = input;
  const id = insertProduct(db, establishmentId, input.type, columnsOf(shelved(fields)), at);
  const counted = input.type !== 'service' && input.type !== 'pack' && stock !== null && stock !== undefined;
  return { id, stockMoved: counted ? openCounting(db, { establishmentId, productId: id, quantity: stock }) : false };
}

const parsedPack = (row: ProductRow) => (typeof row.pack === 'string' ? (JSON.parse(row.pack) as PackCompositionInput) : null);

/** Applies a change to a stored article, judging the rules between fields on the article as it would become. */
export function updateProduct(db: Db, establishmentId: string, id: string, change: ProductUpdate, at: string): WriteOutcome {
  const row = productRow(db, establishmentId, id);
  refuseUnavailable(change);
  const after = <K extends keyof ProductUpdate>(name: K) => (change[name] !== undefined ? change[name] : row[name]);
  const breach = checkProductRules({
    type: row.type,
    vat_rate: after('vat_rate') as number | null,
    price_cents: after('price_cents') as number | null,
    labour_minutes: after('labour_minutes') as number | null,
    atelier_request_reason: after('atelier_request_reason') as string | null,
    pack: change.pack !== undefined ? change.pack : parsedPack(row),
  });
  if (breach) throw new ApiError(400, breach.code, breach.field);
  checkScheme(after('vat_scheme') as string, change.tracks_units ?? row.tracks_units === 1);
  if (change.stock_qty !== undefined && change.stock_qty !== row.stock_qty) throw new ApiError(409, 'STOCK_CHANGES_THROUGH_MOVEMENTS');
  const pack = change.pack !== undefined ? change.pack : parsedPack(row);
  if (pack && (change.pack !== undefined || change.price_cents !== undefined)) checkPackOptions(db, establishmentId, pack, after('price_cents') as number | null);
  if (change.barcode !== undefined) assertBarcodesFree(db, establishmentId, [change.barcode], { productId: id });
  if (change.reference !== undefined) assertReferenceFree(db, establishmentId, change.reference, id);

  const { stock_qty: _stock, variant_channels: channels, ...fields } = change;
  updateProductColumns(db, id, columnsOf(shelved(fields)), at);
  for (const channel of channels ?? []) {
    const found = db
      .prepare('UPDATE product_variants SET for_sale = COALESCE(?, for_sale), for_rental = COALESCE(?, for_rental) WHERE id = ? AND product_id = ?')
      .run(channel.for_sale === undefined ? null : channel.for_sale ? 1 : 0, channel.for_rental === undefined ? null : channel.for_rental ? 1 : 0, channel.id, id);
    if (found.changes === 0) throw new ApiError(404, 'VARIANT_NOT_FOUND', channel.id);
  }
  return { id, stockMoved: false };
}

/** Whether any stock is still counted on the article or one of its live variants. */
export function hasStock(record: ProductRecord): boolean {
  return (record.stock_qty ?? 0) > 0 || record.variants.some((variant) => (variant.stock_qty ?? 0) > 0);
}

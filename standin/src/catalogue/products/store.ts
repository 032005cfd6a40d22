import { randomUUID } from 'node:crypto';
import type { ProductRecord, ProductVariantRecord } from '@tarvo/caisse-core';
import type { Db } from '../../db/database.ts';
import { ApiError } from '../../http/errors.ts';
import { holdsPermission } from '../../http/permissions.ts';
import type { Session } from '../../http/routes.ts';
import { appendStockMovement } from '../../stock/ledger.ts';

// Articles as rows and as records. Counted stock is never written here: it opens and moves
// through the stock ledger only.

export interface ProductRow {
  id: string;
  establishment_id: string;
  type: ProductRecord['type'];
  name: string;
  [column: string]: unknown;
}

interface VariantRow {
  id: string;
  product_id: string;
  position: number;
  label: string;
  barcode: string | null;
  stock_qty: number | null;
  sellable_qty: number | null;
  reserved_qty: number;
  price_cents: number | null;
  labour_minutes: number | null;
  for_sale: number;
  for_rental: number;
  tarvo_item_id: string | null;
  archived_at: string | null;
}

/** Input fields kept in plain columns, as they are named in the body. */
export const PLAIN_COLUMNS = [
  'name', 'price_cents', 'vat_rate', 'purchase_price_cents', 'eco_part_ttc_cents', 'reorder_point', 'reorder_quantity',
  'category_code', 'gpc_category_id', 'barcode', 'reference', 'brand', 'condition', 'vat_scheme', 'model_year',
  'msrp_ttc_cents', 'storage_location', 'expiry_kind', 'service_life_months', 'internal_note', 'variant_dimension',
  'labour_minutes', 'atelier_request_reason', 'age_restriction', 'document_mention',
] as const;
export const FLAG_COLUMNS = ['engraving_required', 'handover_required', 'tracks_units', 'for_sale', 'for_rental', 'needs_completion'] as const;
export const JSON_COLUMNS = ['pack', 'rental_category'] as const;

/** The column values a set of input fields writes (absent fields are left alone). */
export function columnsOf(fields: Record<string, unknown>): Record<string, unknown> {
  const columns: Record<string, unknown> = {};
  for (const name of PLAIN_COLUMNS) if (fields[name] !== undefined) columns[name] = fields[name];
  for (const name of FLAG_COLUMNS) if (fields[name] !== undefined) columns[name] = fields[name] ? 1 : 0;
  for (const name of JSON_COLUMNS) if (fields[name] !== undefined) columns[name] = fields[name] === null ? null : JSON.stringify(fields[name]);
  return columns;
}

const flag = (value: unknown) => value === 1;
const parsed = <T>(value: unknown): T | null => (typeof value === 'string' ? (JSON.parse(value) as T) : null);

function variantRecord(row: VariantRow): ProductVariantRecord {
  return {
    id: row.id,
    label: row.label,
    barcode: row.barcode,
    stock_qty: row.stock_qty,
    sellable_qty: row.sellable_qty,
    reserved_qty: row.reserved_qty,
    price_cents: row.price_cents,
    labour_minutes: row.labour_minutes,
    for_sale: flag(row.for_sale),
    for_rental: flag(row.for_rental),
    tarvo_item_id: row.tarvo_item_id,
  };
}

export const imageUrlOf = (file: string) => `/product-images/${encodeURIComponent(file)}`;

function productRecord(row: ProductRow, variants: VariantRow[], favorite: boolean): ProductRecord {
  const plain = Object.fromEntries(PLAIN_COLUMNS.map((name) => [name, row[name] ?? null]));
  const flags = Object.fromEntries(FLAG_COLUMNS.map((name) => [name, flag(row[name])]));
  const rentalCategory = row.tarvo_rental_category as string | null;
  return {
    ...(plain as object),
    ...(flags as object),
    id: row.id,
    type: row.type,
    eco_part_ttc_cents: (row.eco_part_ttc_cents as number) ?? 0,
    vat_scheme: (row.vat_scheme as ProductRecord['vat_scheme']) ?? 'normal',
    stock_qty: row.stock_qty as number | null,
    sellable_qty: row.sellable_qty as number | null,
    reserved_qty: row.reserved_qty as number,
    pack: parsed(row.pack),
    rental_category: parsed(row.rental_category),
    variants: variants.filter((variant) => variant.archived_at === null).map(variantRecord),
    archived_variants: variants.filter((variant) => variant.archived_at !== null).map(variantRecord),
    image_url: row.image_file ? imageUrlOf(row.image_file as string) : null,
    image_background: (row.image_background as string | null) ?? null,
    is_favorite: favorite,
    archived_at: row.archived_at as string | null,
    is_system: flag(row.is_system),
    tarvo_item_id: row.tarvo_item_id as string | null,
    tarvo_rental: rentalCategory ? { category: rentalCategory } : null,
    created_at: row.created_at as string,
    updated_at: row.updated_at as string,
  } as ProductRecord;
}

/** Records of the shop's articles (all, or the ids given), variants and favourite mark included. */
export function readProducts(db: Db, establishmentId: string, filter: { ids?: string[]; includeArchived?: boolean } = {}): ProductRecord[] {
  const conditions = ['establishment_id = ?'];
  const values: unknown[] = [establishmentId];
  if (filter.ids) {
    if (filter.ids.length === 0) return [];
    conditions.push(`id IN (${filter.ids.map(() => '?').join(', ')})`);
    values.push(...filter.ids);
  } else {
    // The system articles (the gift card) are sold through their own tiles, never from the catalogue.
    conditions.push('is_system = 0');
    if (!filter.includeArchived) conditions.push('archived_at IS NULL');
  }
  const rows = db.prepare(`SELECT * FROM products WHERE ${conditions.join(' AND ')} ORDER BY name COLLATE NOCASE, id`).all(...values) as ProductRow[];
  // One article reads only its own variants; a list reads the shop's in one pass.
  const variants = (
    filter.ids
      ? db.prepare(`SELECT * FROM product_variants WHERE product_id IN (${filter.ids.map(() => '?').join(', ')}) ORDER BY position, created_at`).all(...filter.ids)
      : db.prepare('SELECT v.* FROM product_variants v JOIN products p ON p.id = v.product_id WHERE p.establishment_id = ? ORDER BY v.position, v.created_at').all(establishmentId)
  ) as VariantRow[];
  const byProduct = new Map<string, VariantRow[]>();
  for (const variant of variants) byProduct.set(variant.product_id, [...(byProduct.get(variant.product_id) ?? []), variant]);
  const favorites = new Set(
    (db.prepare('SELECT product_id FROM product_favorites WHERE establishment_id = ?').all(establishmentId) as { product_id: string }[]).map((row) => row.product_id),
  );
  return rows.map((row) => productRecord(row, byProduct.get(row.id) ?? [], favorites.has(row.id)));
}

/** The article as this reader may see it: its purchase price only with the right to see them. */
export function shownTo<T extends Pick<ProductRecord, 'purchase_price_cents'>>(session: Session, record: T): T {
  return holdsPermission(session, 'can_view_purchase_prices') ? record : { ...record, purchase_price_cents: null };
}

export function readProduct(db: Db, establishmentId: string, id: string): ProductRecord {
  const [record] = readProducts(db, establishmentId, { ids: [id] });
  if (!record) throw new ApiError(404, 'PRODUCT_NOT_FOUND');
  return record;
}

export function productRow(db: Db, establishmentId: string, id: string): ProductRow {
  const row = db.prepare('SELECT * FROM products WHERE id = ? AND establishment_id = ?').get(id, establishmentId) as ProductRow | undefined;
  if (!row) throw new ApiError(404, 'PRODUCT_NOT_FOUND');
  return row;
}

/** Refuses a barcode another article or live variant of the shop already carries. */
export function assertBarcodesFree(db: Db, establishmentId: string, codes: (string | null | undefined)[], except: { productId?: string; variantIds?: string[] } = {}): void {
  const exceptVariants = new Set(except.variantIds ?? []);
  for (const code of codes) {
    if (!code) continue;
    const onArticle = db
      .prepare('SELECT id FROM products WHERE establishment_id = ? AND barcode = ? AND id IS NOT ?')
      .get(establishmentId, code, except.productId ?? null);
    const onVariant = (
      db
        .prepare(
          `SELECT v.id, v.product_id FROM product_variants v JOIN products p ON p.id = v.product_id
           WHERE p.establishment_id = ? AND v.barcode = ? AND v.archived_at IS NULL`,
        )
        .all(establishmentId, code) as { id: string; product_id: string }[]
    ).filter((variant) => variant.product_id !== except.productId && !exceptVariants.has(variant.id));
    if (onArticle || onVariant.length > 0) throw new ApiError(409, 'BARCODE_ALREADY_USED', code);
  }
}

/** Refuses a reference another article of the shop already carries, naming that article. */
export function assertReferenceFree(db: Db, establishmentId: string, reference: string | null | undefined, exceptId?: string): void {
  if (!reference) return;
  const other = db
    .prepare('SELECT name FROM products WHERE establishment_id = ? AND reference = ? AND id IS NOT ?')
    .get(establishmentId, reference, exceptId ?? null) as { name: string } | undefined;
  if (other) throw new ApiError(409, 'REFERENCE_ALREADY_USED', other.name);
}

/** Counting opens on a starting quantity: at zero nothing moves; above zero the ledger records it. */
export function openCounting(db: Db, entry: { establishmentId: string; productId: string; variantId?: string; quantity: number }): boolean {
  if (entry.quantity === 0) {
    const table = entry.variantId ? 'product_variants' : 'products';
    db.prepare(`UPDATE ${table} SET stock_qty = 0 WHERE id = ? AND stock_qty IS NULL`).run(entry.variantId ?? entry.productId);
    return false;
  }
  appendStockMovement(db, {
    establishmentId: entry.establishmentId,
    productId: entry.productId,
    variantId: entry.variantId ?? null,
    quantityDelta: entry.quantity,
    reason: 'manual_correction',
    source: 'manual',
    openTracking: true,
  });
  return true;
}

export function insertProduct(db: Db, establishmentId: string, type: string, columns: Record<string, unknown>, at: string): string {
  const id = randomUUID();
  const row = { ...columns, id, establishment_id: establishmentId, type, created_at: at, updated_at: at };
  const names = Object.keys(row);
  db.prepare(`INSERT INTO products (${names.join(', ')}) VALUES (${names.map((name) => `@${name}`).join(', ')})`).run(row);
  return id;
}

export function updateProductColumns(db: Db, id: string, columns: Record<string, unknown>, at: string): void {
  const row = { ...columns, updated_at: at };
  const names = Object.keys(row);
  db.prepare(`UPDATE products SET ${names.map((name) => `${name} = @${name}`).join(', ')} WHERE id = @id`).run({ ...row, id });
}

export function liveVariantRows(db: Db, productId: string, withArchived = false): VariantRow[] {
  return db
    .prepare(`SELECT * FROM product_variants WHERE product_id = ? ${withArchived ? '' : 'AND archived_at IS NULL'} ORDER BY position`)
    .all(productId) as VariantRow[];
}

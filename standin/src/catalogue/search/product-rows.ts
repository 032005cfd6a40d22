// Articles as the service hands them out, read in the order of the ids asked for.
import type { ProductRecord, ProductVariantRecord } from '@tarvo/caisse-core';
import type { Db } from '../../db/database.ts';

type Row = Record<string, unknown>;

const flag = (value: unknown) => value === 1;
const json = <T>(value: unknown): T | null => (typeof value === 'string' ? (JSON.parse(value) as T) : null);

function variantOf(row: Row): ProductVariantRecord {
  return {
    id: row.id as string,
    label: row.label as string,
    barcode: row.barcode as string | null,
    stock_qty: row.stock_qty as number | null,
    sellable_qty: row.sellable_qty as number | null,
    reserved_qty: row.reserved_qty as number,
    price_cents: row.price_cents as number | null,
    labour_minutes: row.labour_minutes as number | null,
    for_sale: flag(row.for_sale),
    for_rental: flag(row.for_rental),
    tarvo_item_id: null,
  };
}

function articleOf(row: Row, variants: Row[]): ProductRecord {
  const text = (name: string) => row[name] as string | null;
  const number = (name: string) => row[name] as number | null;
  return {
    id: row.id as string,
    type: row.type as ProductRecord['type'],
    name: row.name as string,
    price_cents: number('price_cents'),
    vat_rate: number('vat_rate'),
    stock_qty: number('stock_qty'),
    sellable_qty: number('sellable_qty'),
    reserved_qty: row.reserved_qty as number,
    purchase_price_cents: number('purchase_price_cents'),
    eco_part_ttc_cents: row.eco_part_ttc_cents as number,
    reorder_point: number('reorder_point'),
    reorder_quantity: number('reorder_quantity'),
    category_code: text('category_code'),
    gpc_category_id: number('gpc_category_id'),
    barcode: text('barcode'),
    reference: text('reference'),
    brand: text('brand'),
    condition: text('condition') as ProductRecord['condition'],
    vat_scheme: row.vat_scheme as ProductRecord['vat_scheme'],
    model_year: number('model_year'),
    msrp_ttc_cents: number('msrp_ttc_cents'),
    storage_location: text('storage_location'),
    expiry_kind: text('expiry_kind') as ProductRecord['expiry_kind'],
    service_life_months: number('service_life_months'),
    internal_note: text('internal_note'),
    variant_dimension: text('variant_dimension'),
    labour_minutes: number('labour_minutes'),
    atelier_request_reason: text('atelier_request_reason') as ProductRecord['atelier_request_reason'],
    engraving_required: flag(row.engraving_required),
    age_restriction: text('age_restriction') as ProductRecord['age_restriction'],
    document_mention: text('document_mention'),
    handover_required: flag(row.handover_required),
    tracks_units: flag(row.tracks_units),
    pack: json(row.pack),
    for_sale: flag(row.for_sale),
    for_rental: flag(row.for_rental),
    rental_category: json(row.rental_category),
    needs_completion: flag(row.needs_completion),
    variants: variants.filter((variant) => variant.archived_at === null).map(variantOf),
    archived_variants: variants.filter((variant) => variant.archived_at !== null).map(variantOf),
    image_url: null,
    image_background: null,
    is_favorite: false,
    archived_at: text('archived_at'),
    is_system: flag(row.is_system),
    tarvo_item_id: null,
    tarvo_rental: null,
    created_at: row.created_at as string,
    updated_at: row.updated_at as string,
  };
}

export function readProducts(db: Db, ids: readonly string[]): ProductRecord[] {
  if (ids.length === 0) return [];
  const list = JSON.stringify(ids);
  const rows = db.prepare('SELECT * FROM products WHERE id IN (SELECT value FROM json_each(?))').all(list) as Row[];
  const variants = db
    .prepare('SELECT * FROM product_variants WHERE product_id IN (SELECT value FROM json_each(?)) ORDER BY position, created_at')
    .all(list) as Row[];
  const byId = new Map(rows.map((row) => [row.id as string, row]));
  return ids.flatMap((id) => {
    const row = byId.get(id);
    return row ? [articleOf(row, variants.filter((variant) => variant.product_id === id))] : [];
  });
}

import { displayPriceOf, type DisplayPrice, type ProductRecord, type ProductVariantRecord } from '@tarvo/caisse-core';

/** A whole article record for tests: a counted consumable for sale unless told otherwise. */
export function sampleProduct(overrides: Partial<ProductRecord> & { name: string }): ProductRecord {
  return {
    id: overrides.name, type: 'consumable', price_cents: 1000, vat_rate: 20, stock_qty: 5, sellable_qty: null, reserved_qty: 0,
    purchase_price_cents: null, eco_part_ttc_cents: 0, reorder_point: null, reorder_quantity: null, category_code: null,
    gpc_category_id: null, barcode: null, reference: null, brand: null, condition: null, vat_scheme: 'normal', model_year: null,
    msrp_ttc_cents: null, storage_location: null, expiry_kind: null, service_life_months: null, internal_note: null,
    variant_dimension: null, labour_minutes: null, atelier_request_reason: null, engraving_required: false, age_restriction: null,
    document_mention: null, handover_required: false, tracks_units: false, pack: null, for_sale: true, for_rental: false,
    rental_category: null, needs_completion: false, variants: [], archived_variants: [], image_url: null, image_background: null,
    is_favorite: false, archived_at: null, is_system: false, tarvo_item_id: null, tarvo_rental: null,
    created_at: '2026-01-01T00:00:00.000Z', updated_at: '2026-01-01T00:00:00.000Z',
    ...overrides,
  };
}

export function sampleVariant(overrides: Partial<ProductVariantRecord> & { label: string }): ProductVariantRecord {
  return {
    id: overrides.label, barcode: null, stock_qty: 1, sellable_qty: null, reserved_qty: 0, price_cents: null, labour_minutes: null,
    for_sale: true, for_rental: false, tarvo_item_id: null,
    ...overrides,
  };
}

/** Shown prices without price rules (list prices), as the till has them before a rulebook loads. */
export function listDisplayPrice(catalogue: readonly ProductRecord[]): (product: ProductRecord, variantId?: string | null) => DisplayPrice {
  const byId = new Map(catalogue.map((product) => [product.id, product]));
  return (product, variantId = null) => displayPriceOf(product, { variantId, rulebook: null, currency: 'EUR', articleOf: (id) => byId.get(id) ?? null });
}

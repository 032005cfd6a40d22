// The article as the service hands it out (one article, and every row of the catalogue lists).

import type { VatScheme } from '../vat/vocabulary.ts';

export type ProductType = 'consumable' | 'service' | 'pack';
export type ProductCondition = 'new' | 'used' | 'refurbished';
export type ExpiryKind = 'best_before' | 'use_by' | 'end_of_life';
export type AgeRestriction = 'alcohol' | 'tobacco' | 'adult';
export type AtelierRequestReason = 'reparation' | 'revision' | 'autre';

export interface PackOptionRecord {
  product_id: string;
  price_override_cents?: number | null;
  extra_cents?: number | null;
}

export interface PackSlotRecord {
  id?: string;
  name: string;
  quantity: number;
  options: PackOptionRecord[];
}

export interface PackCompositionRecord {
  pricing_mode: 'components' | 'fixed';
  slots: PackSlotRecord[];
}

export interface ProductVariantRecord {
  id: string;
  label: string;
  barcode: string | null;
  stock_qty: number | null;
  sellable_qty?: number | null;
  reserved_qty?: number;
  price_cents: number | null;
  labour_minutes: number | null;
  for_sale: boolean;
  for_rental: boolean;
  tarvo_item_id: string | null;
}

export interface ProductRecord {
  id: string;
  type: ProductType;
  name: string;
  price_cents: number | null;
  vat_rate: number | null;
  /** Null: the stock is not counted. */
  stock_qty: number | null;
  /** The part that may be sold; absent or null means all of `stock_qty`. */
  sellable_qty?: number | null;
  reserved_qty?: number;
  purchase_price_cents: number | null;
  eco_part_ttc_cents: number;
  reorder_point: number | null;
  reorder_quantity: number | null;
  category_code: string | null;
  gpc_category_id: number | null;
  barcode: string | null;
  reference: string | null;
  brand: string | null;
  condition: ProductCondition | null;
  vat_scheme: VatScheme;
  model_year: number | null;
  msrp_ttc_cents: number | null;
  storage_location: string | null;
  expiry_kind: ExpiryKind | null;
  service_life_months: number | null;
  internal_note: string | null;
  variant_dimension: string | null;
  labour_minutes: number | null;
  atelier_request_reason: AtelierRequestReason | null;
  engraving_required: boolean;
  age_restriction: AgeRestriction | null;
  document_mention: string | null;
  handover_required: boolean;
  tracks_units: boolean;
  pack: PackCompositionRecord | null;
  for_sale: boolean;
  for_rental: boolean;
  rental_category: { id: string; name: string } | null;
  needs_completion: boolean;
  variants: ProductVariantRecord[];
  archived_variants: ProductVariantRecord[];
  image_url: string | null;
  image_background: string | null;
  is_favorite: boolean;
  archived_at: string | null;
  is_system: boolean;
  tarvo_item_id: string | null;
  tarvo_rental: { category: string } | null;
  created_at: string;
  updated_at: string;
}

import type { AgeRestriction, AtelierRequestReason, ExpiryKind, ProductCondition, ProductRecord, ProductType, VatScheme } from '@tarvo/caisse-core';
import { packDraftOf, type PackDraft } from './pack-draft.ts';
import { amountText, newRowKey } from './draft-text.ts';
import { formatServiceLife } from './service-life.ts';

// The editor keeps what the user typed, as typed: amounts with comma or point, stock as text.
// Reading them is the save's job, so an unreadable amount stays distinct from an empty one.

export interface VariantRow {
  /** Stable key of the row in the editor. */
  key: string;
  /** Set on a row the service already holds. */
  id?: string;
  label: string;
  barcode: string;
  stock: string;
  price: string;
  labour: string;
  /** The stock the ledger holds for a saved row (shown, never sent). */
  storedStock?: number | null;
}

export interface FactsDraft {
  reference: string;
  brand: string;
  condition: ProductCondition | null;
  modelYear: string;
  msrp: string;
  storageLocation: string;
  expiryKind: ExpiryKind | null;
  serviceLifeYears: string;
  internalNote: string;
  documentMention: string;
  handoverRequired: boolean;
}

export interface EditorDraft {
  type: ProductType;
  name: string;
  price: string;
  vatRate: string;
  stock: string;
  purchasePrice: string;
  ecoPart: string;
  reorderPoint: string;
  reorderQuantity: string;
  barcode: string;
  categoryCode: string;
  gpcCategoryId: number | null;
  variantDimension: string;
  stockMode: 'simple' | 'variants';
  variants: VariantRow[];
  tracksUnits: boolean;
  engravingRequired: boolean;
  vatScheme: VatScheme;
  ageRestriction: AgeRestriction | null;
  forSale: boolean;
  forRental: boolean;
  labourMinutes: string;
  atelierReason: AtelierRequestReason | null;
  facts: FactsDraft;
  pack: PackDraft;
}

/** What opened the editor besides the article: a scan, a supplier line, a default classification. */
export interface EditorInputs {
  initialBarcode?: string;
  initialName?: string;
  initialPurchasePriceCents?: number;
  defaultClassificationId?: number;
  /** A receipt will bring the stock: a new article then starts at 0. */
  stockBySupply?: boolean;
}

const numberText = (value: number | null | undefined) => (value === null || value === undefined ? '' : String(value).replace('.', ','));


export function emptyVariantRow(): VariantRow {
  return { key: newRowKey(), label: '', barcode: '', stock: '', price: '', labour: '' };
}

export function draftOf(product: ProductRecord | null, inputs: EditorInputs = {}, defaultVatRate = 20): EditorDraft {
  if (!product) {
    return {
      type: 'consumable',
      name: inputs.initialName ?? '',
      price: '',
      vatRate: numberText(defaultVatRate),
      stock: inputs.stockBySupply ? '0' : '',
      purchasePrice: amountText(inputs.initialPurchasePriceCents),
      ecoPart: '',
      reorderPoint: '',
      reorderQuantity: '',
      barcode: inputs.initialBarcode ?? '',
      categoryCode: '',
      gpcCategoryId: inputs.defaultClassificationId ?? null,
      variantDimension: '',
      stockMode: 'simple',
      variants: [],
      tracksUnits: false,
      engravingRequired: false,
      vatScheme: 'normal',
      ageRestriction: null,
      forSale: true,
      forRental: false,
      labourMinutes: '',
      atelierReason: null,
      facts: {
        reference: '', brand: '', condition: null, modelYear: '', msrp: '', storageLocation: '', expiryKind: null,
        serviceLifeYears: '', internalNote: '', documentMention: '', handoverRequired: false,
      },
      pack: packDraftOf(null),
    };
  }
  return {
    type: product.type,
    name: product.name,
    price: amountText(product.price_cents),
    vatRate: numberText(product.vat_rate),
    stock: numberText(product.stock_qty),
    purchasePrice: amountText(product.purchase_price_cents),
    ecoPart: product.eco_part_ttc_cents ? amountText(product.eco_part_ttc_cents) : '',
    reorderPoint: numberText(product.reorder_point),
    reorderQuantity: numberText(product.reorder_quantity),
    barcode: product.barcode ?? '',
    categoryCode: product.category_code ?? '',
    gpcCategoryId: product.gpc_category_id,
    variantDimension: product.variant_dimension ?? '',
    stockMode: product.variants.length > 0 ? 'variants' : 'simple',
    variants: product.variants.map((variant) => ({
      key: newRowKey(),
      id: variant.id,
      label: variant.label,
      barcode: variant.barcode ?? '',
      stock: numberText(variant.stock_qty),
      price: amountText(variant.price_cents),
      labour: numberText(variant.labour_minutes),
      storedStock: variant.stock_qty,
    })),
    tracksUnits: product.tracks_units,
    engravingRequired: product.engraving_required,
    vatScheme: product.vat_scheme,
    ageRestriction: product.age_restriction,
    forSale: product.for_sale,
    forRental: product.for_rental,
    labourMinutes: numberText(product.labour_minutes),
    atelierReason: product.atelier_request_reason,
    facts: {
      reference: product.reference ?? '',
      brand: product.brand ?? '',
      condition: product.condition,
      modelYear: numberText(product.model_year),
      msrp: amountText(product.msrp_ttc_cents),
      storageLocation: product.storage_location ?? '',
      expiryKind: product.expiry_kind,
      serviceLifeYears: product.service_life_months === null ? '' : formatServiceLife(product.service_life_months),
      internalNote: product.internal_note ?? '',
      documentMention: product.document_mention ?? '',
      handoverRequired: product.handover_required,
    },
    pack: packDraftOf(product.pack),
  };
}

/** Choosing the margin scheme switches tracking on; without tracking the scheme is normal. */
export function withScheme(draft: EditorDraft, scheme: VatScheme): EditorDraft {
  return scheme === 'margin' ? { ...draft, vatScheme: 'margin', tracksUnits: true } : { ...draft, vatScheme: 'normal' };
}

export function withTracking(draft: EditorDraft, tracksUnits: boolean): EditorDraft {
  return { ...draft, tracksUnits, engravingRequired: tracksUnits && draft.engravingRequired, vatScheme: tracksUnits ? draft.vatScheme : 'normal' };
}

/** Rows that count: those with a label. */
export const namedRows = (draft: EditorDraft) => draft.variants.filter((row) => row.label.trim() !== '');

/** Whether the draft differs from where it started (row keys aside). */
/**
 * The counts the stock ledger now holds for a saved article, carried into a draft. They are read
 * in the editor, never typed, so a movement recorded meanwhile is no change of the user's.
 */
export function withCountedStock(draft: EditorDraft, product: ProductRecord | null): EditorDraft {
  if (!product) return draft;
  const counted = new Map(product.variants.map((variant) => [variant.id, variant.stock_qty]));
  return {
    ...draft,
    stock: numberText(product.stock_qty),
    variants: draft.variants.map((row) =>
      row.id !== undefined && counted.has(row.id) ? { ...row, stock: numberText(counted.get(row.id)!), storedStock: counted.get(row.id)! } : row,
    ),
  };
}

export function isDraftChanged(start: EditorDraft, now: EditorDraft): boolean {
  const comparable = (draft: EditorDraft) => JSON.stringify(draft, (name, value) => (name === 'key' ? undefined : value));
  return comparable(start) !== comparable(now);
}

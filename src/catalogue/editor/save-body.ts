import { parseMoneyInput, type CurrencyCode, type ProductRecord } from '@tarvo/caisse-core';
import { namedRows, type EditorDraft, type VariantRow } from './draft.ts';
import { serviceLifeMonths } from './service-life.ts';

// Turns the editor's draft into the article body, checking in the order the user meets the
// faults. The first fault stops: it names its text and the field (or rows) to mark.

export interface SaveFault {
  key: string;
  field: string;
  params?: Record<string, string | number>;
}

export type Checked<T> = { ok: true; value: T } | { ok: false; fault: SaveFault };

export interface SaveContext {
  saved: ProductRecord | null;
  currency: CurrencyCode;
  /** A receipt will bring the stock: a new article starts at 0, whatever was typed. */
  stockBySupply?: boolean;
}

export interface VariantBody {
  id?: string;
  label: string;
  barcode: string | null;
  stock_qty?: number | null;
  price_cents: number | null;
  labour_minutes?: number | null;
}

/** What the save sends: the article body, the variant rows, and what waits for the variants to exist. */
export interface SavePlan {
  body: Record<string, unknown>;
  /** Null when the article has no variants to write. */
  variants: VariantBody[] | null;
  /** A new tracked article with variants is stored untracked first; these fields follow the variants. */
  afterVariants: Record<string, unknown> | null;
}

const fault = (key: string, field: string, params?: SaveFault['params']): { ok: false; fault: SaveFault } => ({ ok: false, fault: { key, field, ...(params ? { params } : {}) } });

type Read<T> = { kind: 'empty' } | { kind: 'value'; value: T } | { kind: 'unreadable' };

function readAmount(text: string, currency: CurrencyCode): Read<number> {
  const parsed = parseMoneyInput(text, currency);
  if (parsed.kind === 'absent') return { kind: 'empty' };
  return parsed.kind === 'amount' ? { kind: 'value', value: parsed.cents } : { kind: 'unreadable' };
}

function readWhole(text: string): Read<number> {
  const trimmed = text.trim();
  if (trimmed === '') return { kind: 'empty' };
  return /^\d+$/.test(trimmed) ? { kind: 'value', value: Number(trimmed) } : { kind: 'unreadable' };
}

function readDecimal(text: string): Read<number> {
  const trimmed = text.trim().replace(',', '.');
  if (trimmed === '') return { kind: 'empty' };
  return /^-?\d+(\.\d+)?$/.test(trimmed) ? { kind: 'value', value: Number(trimmed) } : { kind: 'unreadable' };
}

const valueOr = <T,>(read: Read<T>, empty: T | null): T | null => (read.kind === 'value' ? read.value : empty);
const trimmedOrNull = (text: string) => (text.trim() === '' ? null : text.trim());

type Contribution = (draft: EditorDraft, context: SaveContext) => { fields: Record<string, unknown> } | { error: string; field: string };

/** Reference, brand and the other facts; packs keep only reference, brand and note. */
const factsContribution: Contribution = (draft, context) => {
  const { facts } = draft;
  const saved = context.saved;
  const fields: Record<string, unknown> = { reference: trimmedOrNull(facts.reference), brand: trimmedOrNull(facts.brand), internal_note: trimmedOrNull(facts.internalNote) };
  if (draft.type === 'pack') return { fields };
  const goods = draft.type === 'consumable';
  const year = readWhole(facts.modelYear);
  if (goods && (year.kind === 'unreadable' || (year.kind === 'value' && (year.value < 1900 || year.value > 2100)))) return { error: 'product.error_model_year', field: 'modelYear' };
  const msrp = readAmount(facts.msrp, context.currency);
  if (msrp.kind === 'unreadable') return { error: 'product.error_message', field: 'msrp' };
  const endOfLife = goods && facts.expiryKind === 'end_of_life';
  const months = endOfLife ? serviceLifeMonths(facts.serviceLifeYears) : null;
  if (endOfLife && months === null) return { error: 'product.error_service_life', field: 'serviceLifeYears' };
  Object.assign(fields, {
    msrp_ttc_cents: valueOr(msrp, null),
    storage_location: trimmedOrNull(facts.storageLocation),
    ...(goods ? { condition: facts.condition, model_year: valueOr(year, null), expiry_kind: facts.expiryKind } : {}),
    ...(endOfLife ? { service_life_months: months } : {}),
  });
  const mention = trimmedOrNull(facts.documentMention);
  if (!saved || mention !== saved.document_mention) fields.document_mention = mention;
  if (!saved || facts.handoverRequired !== saved.handover_required) fields.handover_required = facts.handoverRequired;
  return { fields };
};

/** Sale and rental channels; only changed flags are sent. */
const channelsContribution: Contribution = (draft, context) => {
  if (!draft.forSale && !draft.forRental) return { error: 'product.channels.error_article_needs_a_channel', field: 'channels' };
  const saved = context.saved;
  const fields: Record<string, unknown> = {};
  if (!saved ? !draft.forSale : draft.forSale !== saved.for_sale) fields.for_sale = draft.forSale;
  if (!saved ? draft.forRental : draft.forRental !== saved.for_rental) fields.for_rental = draft.forRental;
  return { fields };
};

/** Workshop reason and labour time belong to services only. */
const atelierContribution: Contribution = (draft) => {
  if (draft.type !== 'service') return { fields: {} };
  const labour = readWhole(draft.labourMinutes);
  if (labour.kind === 'unreadable' || (labour.kind === 'value' && (labour.value < 1 || labour.value > 1440))) return { error: 'product.error_labour_minutes', field: 'labourMinutes' };
  return { fields: { labour_minutes: valueOr(labour, null), atelier_request_reason: draft.atelierReason } };
};

const CONTRIBUTIONS: readonly Contribution[] = [factsContribution, channelsContribution, atelierContribution];

function repeatedBarcode(draft: EditorDraft): string | null {
  const codes = [draft.barcode, ...(draft.stockMode === 'variants' ? namedRows(draft).map((row) => row.barcode) : [])].map((code) => code.trim()).filter(Boolean);
  return codes.find((code, index) => codes.indexOf(code) !== index) ?? null;
}

function variantBodies(draft: EditorDraft, context: SaveContext): Checked<VariantBody[]> {
  const service = draft.type === 'service';
  const rows: VariantBody[] = [];
  for (const row of namedRows(draft)) {
    const field = `variant:${row.key}`;
    const stock = readWhole(row.stock);
    if (!service && stock.kind === 'unreadable') return fault('product.error_message', field);
    const price = readAmount(row.price, context.currency);
    if (price.kind === 'unreadable') return fault('product.error_message', field);
    const labour = readWhole(row.labour);
    if (service && (labour.kind === 'unreadable' || (labour.kind === 'value' && (labour.value < 1 || labour.value > 1440)))) return fault('product.error_labour_minutes', field);
    rows.push(variantBody(row, { service, stock: valueOr(stock, null), price: valueOr(price, null), labour: valueOr(labour, null) }));
  }
  return { ok: true, value: rows };
}

function variantBody(row: VariantRow, read: { service: boolean; stock: number | null; price: number | null; labour: number | null }): VariantBody {
  const body: VariantBody = { label: row.label.trim(), barcode: trimmedOrNull(row.barcode), price_cents: read.price };
  if (row.id) body.id = row.id;
  // A saved row's stock is the ledger's; services count none.
  if (read.service) body.stock_qty = null;
  else if (!row.id) body.stock_qty = read.stock;
  if (read.service) body.labour_minutes = read.labour;
  return body;
}

/** Steps 1 to 11 of saving goods or a service: the checks in their order, then the body. */
export function planSave(draft: EditorDraft, context: SaveContext): Checked<SavePlan> {
  const { saved, currency } = context;
  const price = readAmount(draft.price, currency);
  if (price.kind === 'unreadable') return fault('product.error_message', 'price');
  if (draft.name.trim() === '') return fault('product.error_name_required', 'name');

  const vat = readDecimal(draft.vatRate);
  if (vat.kind !== 'value' || vat.value < 0 || vat.value > 100) return fault('product.error_vat_rate', 'vatRate');

  const service = draft.type === 'service';
  const variantsMode = draft.stockMode === 'variants';
  const stockField: Record<string, unknown> = {};
  if (service || variantsMode) {
    if (!saved) stockField.stock_qty = null;
  } else if (!saved && context.stockBySupply) {
    stockField.stock_qty = 0;
  } else if (!saved) {
    const stock = readWhole(draft.stock);
    if (stock.kind === 'unreadable') return fault('product.error_message', 'stock');
    stockField.stock_qty = valueOr(stock, null);
  }

  const point = readWhole(draft.reorderPoint);
  if (point.kind === 'unreadable') return fault('product.error_message', 'reorderPoint');
  const quantity = readWhole(draft.reorderQuantity);
  if (quantity.kind === 'unreadable') return fault('product.error_message', 'reorderQuantity');
  const reorderPoint = point.kind === 'value' ? Math.max(0, point.value) : null;
  const reorderQuantity = reorderPoint === null || quantity.kind !== 'value' ? null : Math.max(1, quantity.value);

  const engraving = !service && draft.engravingRequired;
  const tracks = !service && (draft.tracksUnits || engraving);
  const scheme = tracks ? draft.vatScheme : 'normal';
  const storedScheme = saved?.vat_scheme ?? 'normal';

  if (variantsMode && namedRows(draft).length === 0) return fault('product.error_variants_required', 'variants');
  if (draft.type === 'consumable' && draft.forSale && draft.gpcCategoryId === null) return fault('product.error_classification_required', 'classification');

  const ecoPart = readAmount(draft.ecoPart, currency);
  if (ecoPart.kind === 'unreadable') return fault('product.error_message', 'ecoPart');
  const purchase = readAmount(draft.purchasePrice, currency);
  if (purchase.kind === 'unreadable') return fault('product.error_message', 'purchasePrice');
  const repeated = repeatedBarcode(draft);
  if (repeated) return fault('product.error_barcode_duplicate_here', 'barcode', { code: repeated });

  const variants = variantsMode ? variantBodies(draft, context) : { ok: true as const, value: null };
  if (!variants.ok) return variants;

  const contributed: Record<string, unknown> = {};
  for (const contribution of CONTRIBUTIONS) {
    const outcome = contribution(draft, context);
    if ('error' in outcome) return fault(outcome.error, outcome.field);
    Object.assign(contributed, outcome.fields);
  }

  const purchaseCents = valueOr(purchase, null);
  const body: Record<string, unknown> = {
    name: draft.name.trim(),
    price_cents: valueOr(price, null),
    vat_rate: vat.value,
    ...stockField,
    ...(!saved || purchaseCents !== saved.purchase_price_cents ? { purchase_price_cents: purchaseCents } : {}),
    ...contributed,
    eco_part_ttc_cents: valueOr(ecoPart, 0),
    reorder_point: reorderPoint,
    reorder_quantity: reorderQuantity,
    ...(draft.gpcCategoryId !== null ? { gpc_category_id: draft.gpcCategoryId } : { category_code: trimmedOrNull(draft.categoryCode) }),
    barcode: trimmedOrNull(draft.barcode),
    variant_dimension: trimmedOrNull(draft.variantDimension),
    engraving_required: engraving,
    ...(saved || draft.ageRestriction ? { age_restriction: draft.ageRestriction } : {}),
    tracks_units: tracks,
    ...(scheme !== storedScheme ? { vat_scheme: scheme } : {}),
  };

  // Units need the variants' ids: a new tracked article with variants gets its tracking afterwards.
  const trackLater = !saved && variantsMode && tracks;
  if (!trackLater) return { ok: true, value: { body, variants: variants.value, afterVariants: null } };
  const { engraving_required, tracks_units, vat_scheme, ...untracked } = body;
  return {
    ok: true,
    value: {
      body: { ...untracked, engraving_required: false, tracks_units: false },
      variants: variants.value,
      afterVariants: { engraving_required, tracks_units, ...(vat_scheme !== undefined ? { vat_scheme } : {}) },
    },
  };
}

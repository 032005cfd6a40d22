import { describe, expect, it } from 'vitest';
import type { z } from 'zod';
import { firstErrorCode } from '../schemas/fields.ts';
import { packCompositionSchema } from './packComposition.ts';
import { batchUpdateSchema, productBatchSchema } from './productBatch.ts';
import { documentFileRefusal, isAttachableUrl, productDocumentLinkSchema } from './productDocument.ts';
import { productInputSchema, productUpdateSchema } from './productInput.ts';
import { quickArticleSchema } from './quickArticle.ts';
import { variantListSchema } from './variantInput.ts';

const codeOf = (schema: z.ZodType, value: unknown) => firstErrorCode(schema.safeParse(value));
const pathOf = (schema: z.ZodType, value: unknown) => {
  const result = schema.safeParse(value);
  return result.success ? null : result.error.issues[0]!.path.join('.');
};

const good = { type: 'consumable', name: 'Chambre à air 700x28', price_cents: 590, vat_rate: 20 };
const service = { type: 'service', name: 'Réglage freins', price_cents: 1500, vat_rate: 20 };
const components = { pricing_mode: 'components', slots: [{ name: 'Casque', quantity: 1, options: [{ product_id: 'a' }, { product_id: 'b' }] }] };
const fixed = { pricing_mode: 'fixed', slots: [{ name: 'Casque', quantity: 1, options: [{ product_id: 'a', extra_cents: 0 }, { product_id: 'b', extra_cents: 500 }] }] };

describe('article input', () => {
  it.each([
    ['a plain article', good, null, null],
    ['a service with labour and a workshop reason', { ...service, labour_minutes: 30, atelier_request_reason: 'revision' }, null, null],
    ['a pack priced by its components', { type: 'pack', name: 'Kit', pack: components }, null, null],
    ['a fixed-price pack', { type: 'pack', name: 'Kit', price_cents: 9900, pack: fixed }, null, null],
    ['no type', { name: 'X', vat_rate: 20 }, 'INVALID_PRODUCT_TYPE', 'type'],
    ['a blank name', { ...good, name: '   ' }, 'NAME_REQUIRED', 'name'],
    ['a negative price', { ...good, price_cents: -1 }, 'INVALID_PRICE', 'price_cents'],
    ['a rate above 100', { ...good, vat_rate: 120 }, 'INVALID_VAT_RATE', 'vat_rate'],
    ['a fractional eco-part', { ...good, eco_part_ttc_cents: 1.5 }, 'INVALID_ECO_PART', 'eco_part_ttc_cents'],
    ['a negative reorder point', { ...good, reorder_point: -1 }, 'INVALID_REORDER_POINT', 'reorder_point'],
    ['a reorder quantity of 0', { ...good, reorder_quantity: 0 }, 'INVALID_REORDER_QUANTITY', 'reorder_quantity'],
    ['a reference of 65 characters', { ...good, reference: 'R'.repeat(65) }, 'INVALID_REFERENCE', 'reference'],
    ['a brand of signs only', { ...good, brand: '— ·' }, 'INVALID_BRAND', 'brand'],
    ['a brand of 81 characters', { ...good, brand: 'B'.repeat(81) }, 'INVALID_BRAND', 'brand'],
    ['an unknown condition', { ...good, condition: 'mint' }, 'INVALID_CONDITION', 'condition'],
    ['an unknown VAT scheme', { ...good, vat_scheme: 'reduced' }, 'INVALID_VAT_SCHEME', 'vat_scheme'],
    ['a model year of 1899', { ...good, model_year: 1899 }, 'INVALID_MODEL_YEAR', 'model_year'],
    ['a negative maker price', { ...good, msrp_ttc_cents: -5 }, 'INVALID_MSRP', 'msrp_ttc_cents'],
    ['a storage location of 81 characters', { ...good, storage_location: 'A'.repeat(81) }, 'INVALID_STORAGE_LOCATION', 'storage_location'],
    ['an unknown expiry kind', { ...good, expiry_kind: 'soon' }, 'INVALID_EXPIRY_KIND', 'expiry_kind'],
    ['a service life of 601 months', { ...good, service_life_months: 601 }, 'INVALID_SERVICE_LIFE', 'service_life_months'],
    ['a note of 2001 characters', { ...good, internal_note: 'n'.repeat(2001) }, 'INVALID_INTERNAL_NOTE', 'internal_note'],
    ['a mention of 501 characters', { ...good, document_mention: 'm'.repeat(501) }, 'INVALID_DOCUMENT_MENTION', 'document_mention'],
    ['a labour time of 1441 minutes', { ...service, labour_minutes: 1441 }, 'INVALID_LABOUR_MINUTES', 'labour_minutes'],
    ['an unknown workshop reason', { ...service, atelier_request_reason: 'fun' }, 'INVALID_ATELIER_REASON', 'atelier_request_reason'],
    ['two preferred suppliers', { ...good, suppliers: [{ supplier_id: 's1', is_preferred: true }, { supplier_id: 's2', is_preferred: true }] }, 'SUPPLIER_PREFERRED_NOT_UNIQUE', 'suppliers'],
    ['a supplier listed twice', { ...good, suppliers: [{ supplier_id: 's1' }, { supplier_id: 's1' }] }, 'SUPPLIER_LISTED_TWICE', 'suppliers'],
    ['a supplier code of 65 characters', { ...good, suppliers: [{ supplier_id: 's1', supplier_sku: 'S'.repeat(65) }] }, 'INVALID_SUPPLIER_SKU', 'suppliers.0.supplier_sku'],
  ])('%s', (_, body, code, path) => {
    expect(codeOf(productInputSchema, body)).toBe(code);
    expect(pathOf(productInputSchema, body)).toBe(path);
  });

  // The rules between fields, each case breaking the earliest rule it names.
  it.each([
    ['labour on goods', { ...good, labour_minutes: 20 }, 'LABOUR_MINUTES_REQUIRES_SERVICE', 'labour_minutes'],
    ['labour and a reason on goods: labour first', { ...good, labour_minutes: 20, atelier_request_reason: 'autre' }, 'LABOUR_MINUTES_REQUIRES_SERVICE', 'labour_minutes'],
    ['a workshop reason on a pack', { type: 'pack', name: 'Kit', pack: components, atelier_request_reason: 'autre' }, 'ATELIER_REASON_REQUIRES_SERVICE', 'atelier_request_reason'],
    ['goods without a rate', { type: 'consumable', name: 'X' }, 'VAT_RATE_REQUIRED', 'vat_rate'],
    ['a service with a null rate', { ...service, vat_rate: null }, 'VAT_RATE_REQUIRED', 'vat_rate'],
    ['goods carrying a composition', { ...good, pack: components }, 'PACK_COMPOSITION_ON_ARTICLE', 'pack'],
    ['a pack without composition', { type: 'pack', name: 'Kit' }, 'PACK_COMPOSITION_REQUIRED', 'pack'],
    ['a pack with a rate', { type: 'pack', name: 'Kit', vat_rate: 20, pack: components }, 'PACK_HAS_NO_VAT_RATE', 'vat_rate'],
    ['a components pack with a price', { type: 'pack', name: 'Kit', price_cents: 100, pack: components }, 'PACK_PRICE_NOT_FIXED', 'price_cents'],
    ['a fixed pack without a price', { type: 'pack', name: 'Kit', pack: fixed }, 'PACK_FIXED_PRICE_REQUIRED', 'price_cents'],
  ])('refuses %s', (_, body, code, path) => {
    expect(codeOf(productInputSchema, body)).toBe(code);
    expect(pathOf(productInputSchema, body)).toBe(path);
  });

  it('trims text fields and stores an empty result as null', () => {
    const parsed = productInputSchema.parse({ ...good, name: '  Selle  ', reference: '  ', brand: ' Ardent ', internal_note: '' });
    expect(parsed).toMatchObject({ name: 'Selle', reference: null, brand: 'Ardent', internal_note: null });
  });

  it('takes a change without a type and refuses one that clears the mark the wrong way', () => {
    expect(codeOf(productUpdateSchema, { price_cents: 700 })).toBeNull();
    expect(codeOf(productUpdateSchema, { needs_completion: false })).toBeNull();
    expect(codeOf(productUpdateSchema, { needs_completion: true })).toBe('INVALID_NEEDS_COMPLETION');
    expect(codeOf(productUpdateSchema, { variant_channels: [{ id: 'nope', for_sale: true }] })).toBe('INVALID_VARIANT_CHANNELS');
    expect(productUpdateSchema.parse({ type: 'pack', name: 'X' })).not.toHaveProperty('type');
  });
});

describe('pack composition', () => {
  const slot = (options: unknown[], extra: Record<string, unknown> = {}) => ({ name: 'Casque', quantity: 1, options, ...extra });
  it.each([
    ['no slot', { pricing_mode: 'fixed', slots: [] }, 'PACK_WITHOUT_SLOT'],
    ['21 slots', { pricing_mode: 'components', slots: Array.from({ length: 21 }, () => slot([{ product_id: 'a' }])) }, 'PACK_WITHOUT_SLOT'],
    ['an unknown mode', { pricing_mode: 'cheap', slots: [slot([{ product_id: 'a' }])] }, 'INVALID_PACK_PRICING_MODE'],
    ['a blank slot name', { pricing_mode: 'components', slots: [slot([{ product_id: 'a' }], { name: '  ' })] }, 'PACK_SLOT_NAME_REQUIRED'],
    ['a slot name of 81 characters', { pricing_mode: 'components', slots: [slot([{ product_id: 'a' }], { name: 'n'.repeat(81) })] }, 'PACK_SLOT_NAME_REQUIRED'],
    ['a quantity of 100', { pricing_mode: 'components', slots: [slot([{ product_id: 'a' }], { quantity: 100 })] }, 'INVALID_PACK_SLOT_QUANTITY'],
    ['a slot without option', { pricing_mode: 'components', slots: [slot([])] }, 'PACK_SLOT_WITHOUT_OPTION'],
    ['an article twice in a slot', { pricing_mode: 'components', slots: [slot([{ product_id: 'a' }, { product_id: 'a' }])] }, 'PACK_OPTION_LISTED_TWICE'],
    ['a fractional extra', { pricing_mode: 'fixed', slots: [slot([{ product_id: 'a' }, { product_id: 'b', extra_cents: 0.5 }])] }, 'INVALID_PACK_EXTRA'],
    ['an override in fixed mode', { pricing_mode: 'fixed', slots: [slot([{ product_id: 'a', price_override_cents: 100 }, { product_id: 'b' }])] }, 'PACK_OPTION_PRICE_MODE_MISMATCH'],
    ['an extra in components mode', { pricing_mode: 'components', slots: [slot([{ product_id: 'a' }, { product_id: 'b', extra_cents: 100 }])] }, 'PACK_OPTION_PRICE_MODE_MISMATCH'],
    ['an extra on a single-option slot', { pricing_mode: 'fixed', slots: [slot([{ product_id: 'a', extra_cents: -200 }])] }, 'PACK_EXTRA_ON_FIXED_SLOT'],
    ['a negative extra among options', { pricing_mode: 'fixed', slots: [slot([{ product_id: 'a', extra_cents: -200 }, { product_id: 'b' }])] }, null],
    ['a zero extra in components mode', { pricing_mode: 'components', slots: [slot([{ product_id: 'a', extra_cents: 0, price_override_cents: 0 }])] }, null],
  ])('%s', (_, pack, code) => {
    expect(codeOf(packCompositionSchema, pack)).toBe(code);
  });
});

describe('variant list', () => {
  it.each([
    ['two sizes', [{ label: 'M' }, { label: 'L', stock_qty: 3, price_cents: null }], null],
    ['a blank label', [{ label: ' ' }], 'VARIANT_LABEL_REQUIRED'],
    ['a label repeated in another case', [{ label: 'M' }, { label: ' m ' }], 'VARIANT_LABEL_ALREADY_USED'],
    ['a negative stock', [{ label: 'M', stock_qty: -1 }], 'INVALID_STOCK_QTY'],
    ['a labour time of 0', [{ label: 'M', labour_minutes: 0 }], 'INVALID_LABOUR_MINUTES'],
    ['one id twice', [{ id: '0b8e6c1e-4d2a-4c3b-9f00-1a2b3c4d5e6f', label: 'M' }, { id: '0b8e6c1e-4d2a-4c3b-9f00-1a2b3c4d5e6f', label: 'L' }], 'VARIANT_LISTED_TWICE'],
  ])('%s', (_, variants, code) => {
    expect(codeOf(variantListSchema, { variants })).toBe(code);
  });
});

describe('batch', () => {
  it.each([
    ['one new row', { products: [good] }, null],
    ['nothing', { products: [], updates: [] }, 'INVALID_PRODUCT_BATCH'],
    ['501 rows over both lists', { products: Array(300).fill(good), updates: Array(201).fill({}) }, 'INVALID_PRODUCT_BATCH'],
    ['500 rows over both lists', { products: Array(300).fill(good), updates: Array(200).fill({}) }, null],
    ['no products list', { updates: [{}] }, 'INVALID_PRODUCT_BATCH'],
  ])('envelope with %s', (_, body, code) => {
    expect(codeOf(productBatchSchema, body)).toBe(code);
  });

  it.each([
    [{ id: 'p1', changes: { price_cents: 100 } }, null],
    [{ id: 'p1', changes: {}, reactivate: true, stock_qty: 4 }, null],
    [{ id: 'p1', changes: {}, stock_qty: 4 }, 'STOCK_REQUIRES_REACTIVATE'],
    [{ id: 'p1', changes: {}, reactivate: false }, 'INVALID_REACTIVATE'],
  ])('update row %j', (row, code) => {
    expect(codeOf(batchUpdateSchema, row)).toBe(code);
  });

  it('never lets a batch change stock, links, units or pack through its changes', () => {
    const parsed = batchUpdateSchema.parse({ id: 'p1', changes: { stock_qty: 9, suppliers: [], tracks_units: true, pack: null, name: 'Y' } });
    expect(parsed.changes).toEqual({ name: 'Y' });
  });
});

describe('quick article', () => {
  const quick = { name: 'Maillot club', price_cents: 4500, vat_rate: 20, sizes: ['S', 'M'] };
  it.each([
    ['a good one', quick, null],
    ['no size', { ...quick, sizes: [] }, 'INVALID_PRODUCT'],
    ['21 sizes', { ...quick, sizes: Array.from({ length: 21 }, (_, index) => `T${index}`) }, 'INVALID_PRODUCT'],
    ['a size of 41 characters', { ...quick, sizes: ['x'.repeat(41)] }, 'INVALID_PRODUCT'],
    ['one size in two cases', { ...quick, sizes: ['XL', ' xl'] }, 'VARIANT_LABEL_ALREADY_USED'],
    ['a blank name', { ...quick, name: ' ' }, 'INVALID_PRODUCT'],
    ['no rate', { ...quick, vat_rate: undefined }, 'INVALID_PRODUCT'],
    ['a brand of signs', { ...quick, brand: '***' }, 'INVALID_BRAND'],
  ])('%s', (_, body, code) => {
    expect(codeOf(quickArticleSchema, body)).toBe(code);
  });
});

describe('product documents', () => {
  it.each([
    ['https://maker.example/notice.pdf', true],
    ['http://maker.example', true],
    ['ftp://maker.example/notice.pdf', false],
    ['javascript:alert(1)', false],
    ['https://user:secret@maker.example/n.pdf', false],
    ['https://maker.example/a b.pdf', false],
    [`https://maker.example/${'a'.repeat(1980)}`, false],
    ['maker.example/notice.pdf', false],
  ])('%s may be attached: %s', (url, expected) => {
    expect(isAttachableUrl(url)).toBe(expected);
  });

  it('checks a link body and a file in their order', () => {
    expect(codeOf(productDocumentLinkSchema, { product_id: 'p', kind: 'notice', url: ' https://a.example/x ' })).toBeNull();
    expect(codeOf(productDocumentLinkSchema, { product_id: 'p', kind: 'manual', url: 'https://a.example' })).toBe('INVALID_PRODUCT_DOCUMENT_KIND');
    expect(codeOf(productDocumentLinkSchema, { product_id: 'p', kind: 'other', url: 'https://a.example', label: 'l'.repeat(121) })).toBe('INVALID_PRODUCT_DOCUMENT_LABEL');
    expect(documentFileRefusal({ type: 'image/png', size: 0 })).toBe('FILE_EMPTY');
    expect(documentFileRefusal({ type: 'application/pdf', size: 10_485_761 })).toBe('FILE_TOO_LARGE');
    expect(documentFileRefusal({ type: 'image/png', size: 10 })).toBe('FILE_NOT_PDF');
    expect(documentFileRefusal({ type: 'application/pdf', size: 10_485_760 })).toBeNull();
  });
});

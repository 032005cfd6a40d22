import { describe, expect, it } from 'vitest';
import type { ProductRecord } from '@tarvo/caisse-core';
import { draftOf, emptyVariantRow, withScheme, withTracking, type EditorDraft } from './draft.ts';
import { planSave, type SaveContext } from './save-body.ts';

const saved = {
  ...({} as ProductRecord),
  id: 'p1',
  type: 'consumable',
  name: 'Selle',
  price_cents: 3990,
  vat_rate: 20,
  stock_qty: 4,
  purchase_price_cents: 1500,
  eco_part_ttc_cents: 0,
  reorder_point: null,
  reorder_quantity: null,
  category_code: null,
  gpc_category_id: 10001,
  barcode: null,
  reference: null,
  brand: null,
  condition: null,
  vat_scheme: 'normal',
  model_year: null,
  msrp_ttc_cents: null,
  storage_location: null,
  expiry_kind: null,
  service_life_months: null,
  internal_note: null,
  variant_dimension: null,
  labour_minutes: null,
  atelier_request_reason: null,
  engraving_required: false,
  age_restriction: null,
  document_mention: null,
  handover_required: false,
  tracks_units: false,
  pack: null,
  for_sale: true,
  for_rental: false,
  variants: [{ id: 'v1', label: 'M', barcode: null, stock_qty: 3, price_cents: null, labour_minutes: null, for_sale: true, for_rental: false, tarvo_item_id: null }],
} as ProductRecord;

const context = (product: ProductRecord | null): SaveContext => ({ saved: product, currency: 'EUR' });

function draft(product: ProductRecord | null, changes: Partial<EditorDraft> = {}): EditorDraft {
  const base = draftOf(product);
  return { ...base, name: base.name || 'Selle', price: base.price || '39,90', gpcCategoryId: base.gpcCategoryId ?? 10001, ...changes };
}

const row = (label: string, fields: Partial<ReturnType<typeof emptyVariantRow>> = {}) => ({ ...emptyVariantRow(), label, ...fields });

describe('article body', () => {
  // Which stock the body carries, by article state, stock mode and type.
  it.each([
    ['new', 'simple', 'consumable', { stock: '5' }, { stock_qty: 5 }, null],
    ['new', 'simple', 'consumable', { stock: '' }, { stock_qty: null }, null],
    ['new', 'variants', 'consumable', { variants: [row('M', { stock: '2' }), row('  ')] }, { stock_qty: null }, [{ label: 'M', barcode: null, stock_qty: 2, price_cents: null }]],
    ['new', 'simple', 'service', { stock: '5', labourMinutes: '45' }, { stock_qty: null, labour_minutes: 45 }, null],
    ['new', 'variants', 'service', { variants: [row('1 h', { labour: '60', stock: '9' })] }, { stock_qty: null }, [{ label: '1 h', barcode: null, stock_qty: null, price_cents: null, labour_minutes: 60 }]],
    ['saved', 'simple', 'consumable', { stock: '99' }, {}, null],
    ['saved', 'variants', 'consumable', {}, {}, [{ id: 'v1', label: 'M', barcode: null, price_cents: null }]],
    ['saved', 'variants', 'service', {}, {}, [{ id: 'v1', label: 'M', barcode: null, stock_qty: null, price_cents: null, labour_minutes: null }]],
  ] as const)('%s %s %s', (state, mode, type, changes, stockPart, variants) => {
    const product = state === 'saved' ? { ...saved, type, variants: mode === 'variants' ? saved.variants : [] } : null;
    const planned = planSave(draft(product, { type, stockMode: mode, ...changes } as Partial<EditorDraft>), context(product));
    expect(planned.ok).toBe(true);
    if (!planned.ok) return;
    if (state === 'saved') expect(planned.value.body).not.toHaveProperty('stock_qty');
    expect(planned.value.body).toMatchObject(stockPart);
    expect(planned.value.variants).toEqual(variants);
  });

  it.each([
    ['an unreadable price before an empty name', { price: '12 €x', name: '' }, 'product.error_message', 'price'],
    ['an empty name', { name: '  ' }, 'product.error_name_required', 'name'],
    ['an empty rate', { vatRate: '' }, 'product.error_vat_rate', 'vatRate'],
    ['a rate over 100', { vatRate: '120' }, 'product.error_vat_rate', 'vatRate'],
    ['a negative stock', { stock: '-2' }, 'product.error_message', 'stock'],
    ['variants mode without a named row', { stockMode: 'variants', variants: [row(' ')] }, 'product.error_variants_required', 'variants'],
    ['goods for sale without classification', { gpcCategoryId: null }, 'product.error_classification_required', 'classification'],
    ['an unreadable eco-part', { ecoPart: 'abc' }, 'product.error_message', 'ecoPart'],
    ['one barcode twice', { barcode: '3700000000011', stockMode: 'variants', variants: [row('M', { barcode: ' 3700000000011 ' })] }, 'product.error_barcode_duplicate_here', 'barcode'],
    ['an unreadable row price', { stockMode: 'variants', variants: [row('M', { price: 'x' })] }, 'product.error_message', 'variant:'],
    ['a model year of 1850', { facts: { ...draftOf(null).facts, modelYear: '1850' } }, 'product.error_model_year', 'modelYear'],
    ['an end of life without a service life', { facts: { ...draftOf(null).facts, expiryKind: 'end_of_life', serviceLifeYears: '0,01' } }, 'product.error_service_life', 'serviceLifeYears'],
    ['no channel', { forSale: false, forRental: false }, 'product.channels.error_article_needs_a_channel', 'channels'],
  ] as const)('stops at %s', (_, changes, key, field) => {
    const planned = planSave(draft(null, changes as Partial<EditorDraft>), context(null));
    expect(planned.ok).toBe(false);
    if (planned.ok) return;
    expect(planned.fault.key).toBe(key);
    expect(planned.fault.field.startsWith(field)).toBe(true);
  });

  it('starts a new article at 0 when a receipt brings its stock', () => {
    const planned = planSave(draft(null, { stock: '7' }), { ...context(null), stockBySupply: true });
    expect(planned.ok && planned.value.body).toMatchObject({ stock_qty: 0 });
  });

  it.each([
    ['', '5', null, null],
    ['3', '', 3, null],
    ['3', '0', 3, 1],
    ['0', '12', 0, 12],
  ])('reorder point %j and quantity %j are sent as %j and %j', (point, quantity, sentPoint, sentQuantity) => {
    const planned = planSave(draft(null, { reorderPoint: point, reorderQuantity: quantity }), context(null));
    expect(planned.ok && planned.value.body).toMatchObject({ reorder_point: sentPoint, reorder_quantity: sentQuantity });
  });

  it('switches tracking on with the margin scheme, and back to normal without tracking', () => {
    const margin = withScheme(draft(saved), 'margin');
    expect(margin.tracksUnits).toBe(true);
    const sent = planSave(margin, context(saved));
    expect(sent.ok && sent.value.body).toMatchObject({ tracks_units: true, vat_scheme: 'margin' });

    const untracked = withTracking(draft({ ...saved, tracks_units: true, vat_scheme: 'margin' }), false);
    const back = planSave(untracked, context({ ...saved, tracks_units: true, vat_scheme: 'margin' }));
    expect(back.ok && back.value.body).toMatchObject({ tracks_units: false, vat_scheme: 'normal' });
    // Unchanged, the scheme is not sent at all.
    const same = planSave(draft(saved), context(saved));
    expect(same.ok && same.value.body).not.toHaveProperty('vat_scheme');
  });

  it('sends only what changed on a saved article for purchase price, mention and handover', () => {
    const unchanged = planSave(draft(saved), context(saved));
    expect(unchanged.ok && unchanged.value.body).not.toHaveProperty('purchase_price_cents');
    expect(unchanged.ok && unchanged.value.body).not.toHaveProperty('document_mention');
    const changed = planSave(draft(saved, { purchasePrice: '16', facts: { ...draftOf(saved).facts, handoverRequired: true } }), context(saved));
    expect(changed.ok && changed.value.body).toMatchObject({ purchase_price_cents: 1600, handover_required: true });
  });

  it('stores a new tracked article with variants untracked first, its tracking to follow the variants', () => {
    const planned = planSave(draft(null, { stockMode: 'variants', variants: [row('M')], engravingRequired: true, vatScheme: 'margin' }), context(null));
    expect(planned.ok).toBe(true);
    if (!planned.ok) return;
    expect(planned.value.body).toMatchObject({ tracks_units: false, engraving_required: false });
    expect(planned.value.body).not.toHaveProperty('vat_scheme');
    expect(planned.value.afterVariants).toEqual({ engraving_required: true, tracks_units: true, vat_scheme: 'margin' });
  });

  it('keeps a service untracked and sends the service life only for an end of life', () => {
    const service = planSave(draft(null, { type: 'service', engravingRequired: true, tracksUnits: true }), context(null));
    expect(service.ok && service.value.body).toMatchObject({ tracks_units: false, engraving_required: false });
    const life = planSave(draft(null, { facts: { ...draftOf(null).facts, expiryKind: 'end_of_life', serviceLifeYears: '2,5' } }), context(null));
    expect(life.ok && life.value.body).toMatchObject({ service_life_months: 30, expiry_kind: 'end_of_life' });
    const other = planSave(draft(null, { facts: { ...draftOf(null).facts, expiryKind: 'use_by', serviceLifeYears: '2,5' } }), context(null));
    expect(other.ok && other.value.body).not.toHaveProperty('service_life_months');
  });
});

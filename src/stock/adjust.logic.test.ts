import type { ProductRecord, ProductVariantRecord } from '@tarvo/caisse-core';
import { describe, expect, it } from 'vitest';
import {
  adjustableArticles, initialForm, movementBody, readQuantity, reasonOfGroup, reasonStep, rentalCheck, saveBlockers, scanArticle, withArticle, withDirection,
  type AdjustableArticle, type AdjustForm,
} from './adjust.logic.ts';

const product = (fields: Partial<ProductRecord>): ProductRecord =>
  ({ id: 'p', type: 'consumable', name: 'Article', is_system: false, archived_at: null, variants: [], barcode: null, stock_qty: 3, tracks_units: false, expiry_kind: null, for_rental: false, price_cents: 1500, purchase_price_cents: 700, ...fields }) as ProductRecord;
const variant = (fields: Partial<ProductVariantRecord>): ProductVariantRecord =>
  ({ id: 'v', label: 'M', barcode: null, stock_qty: 0, price_cents: null, for_sale: true, ...fields }) as ProductVariantRecord;

describe('articles offered', () => {
  const catalogue = [
    product({ id: 'f', name: 'Frein' }),
    product({ id: 'e', name: 'Éclairage', barcode: '3700000000017' }),
    product({ id: 'c', name: 'Casque', variants: [variant({ id: 'c2', label: 'L', barcode: '222' }), variant({ id: 'c1', label: 'M' })] }),
    product({ id: 's', name: 'Montage', type: 'service' }),
    product({ id: 'x', name: 'Remise', is_system: true }),
    product({ id: 'a', name: 'Ancien', archived_at: '2026-01-01', barcode: '999' }),
  ];

  it('lists goods per size in French order, archived ones only when fixed', () => {
    expect(adjustableArticles(catalogue).map((line) => line.label)).toEqual(['Casque - L', 'Casque - M', 'Éclairage', 'Frein']);
    expect(adjustableArticles(catalogue, 'a').map((line) => line.label)).toEqual(['Ancien']);
    expect(adjustableArticles(catalogue, 'c').map((line) => line.key)).toEqual(['c:c2', 'c:c1']);
  });

  it.each([
    ['3700000000017', 'found', 'e'],
    [' 222 ', 'found', 'c:c2'],
    ['999', 'archived', null],
    ['000', 'unknown', null],
  ])('scan %j', (code, kind, key) => {
    const outcome = scanArticle(catalogue, adjustableArticles(catalogue), code);
    expect(outcome.kind).toBe(kind);
    if (outcome.kind === 'found') expect(outcome.article.key).toBe(key);
  });
});

describe('reasons', () => {
  it('shows entry cards at once and asks the group first for exits', () => {
    const entry = reasonStep('in');
    expect(entry.kind === 'cards' && entry.reasons.map((row) => row.reason)).toEqual(['purchase_receipt', 'manual_correction']);
    const exit = reasonStep('out');
    expect(exit.kind === 'groups' && exit.groups.map((row) => row.group)).toEqual(['correction', 'loss', 'internal', 'commercial', 'supplier', 'other']);
    expect(reasonOfGroup('out', 'supplier')).toBe('supplier_return');
    expect(reasonOfGroup('out', 'loss')).toBeNull();
  });

  it('drops a reason that no longer fits the direction and keeps one that does', () => {
    const article = line({ stock: 4 });
    const form = { ...initialForm(article, 'out'), reason: 'damage' as const };
    expect(withDirection(form, 'in').reason).toBeNull();
    expect(withDirection({ ...form, reason: 'manual_correction' }, 'in').reason).toBe('manual_correction');
    // An uncounted article can only be entered, whatever was chosen.
    expect(withArticle(form, line({ stock: null })).direction).toBe('in');
  });
});

function line(fields: Partial<AdjustableArticle>): AdjustableArticle {
  return { key: 'p', productId: 'p', variantId: null, label: 'Pneu', barcodes: [], stock: 2, archived: false, tracksUnits: false, hasExpiry: false, forRental: false, priceCents: 1500, purchasePriceCents: 700, ...fields };
}

describe('saving', () => {
  const form = (fields: Partial<AdjustForm>): AdjustForm => ({ ...initialForm(line({})), reason: 'damage', direction: 'out', ...fields });

  it.each<[string, Partial<AdjustForm>, string[]]>([
    ['a complete exit', {}, []],
    ['nothing chosen', { article: null, reason: null }, ['no_article', 'no_reason']],
    ['an exit of 3 from 2', { quantityText: '3' }, ['insufficient']],
    ['a quantity of zero', { quantityText: '0' }, ['no_quantity']],
    ['a negative quantity', { quantityText: '-2' }, ['no_quantity']],
    ['an unreadable quantity', { quantityText: '2,5' }, ['no_quantity']],
    ['an entry on an uncounted article', { article: line({ stock: null }), direction: 'in', reason: 'manual_correction', quantityText: '40' }, []],
    ['a gift worth 0', { reason: 'gift', beneficiaryId: 'c1', givenValueText: '0' }, ['given_value']],
    ['a gift without a customer', { reason: 'gift', givenValueText: '12,00' }, ['beneficiary']],
    ['"other" without a comment', { reason: 'other', comment: '  ' }, ['comment']],
    ['a receipt with an unreadable price', { direction: 'in', reason: 'purchase_receipt', unitCostText: '1,234' }, ['unit_cost']],
    ['a unit-tracked article', { article: line({ tracksUnits: true }) }, ['tracked_units']],
  ])('%s', (_, fields, expected) => {
    expect(saveBlockers(form(fields), 'EUR')).toEqual(expected);
  });

  it('builds the body the service expects', () => {
    expect(movementBody(form({ quantityText: '2', comment: ' vitrine ', bestBefore: '2027-01-31' }), 'EUR')).toEqual({
      product_id: 'p', variant_id: null, quantity_delta: -2, reason: 'damage', comment: 'vitrine', best_before: '2027-01-31',
    });
    expect(movementBody(form({ article: line({ stock: null }), direction: 'in', reason: 'manual_correction', quantityText: '12' }), 'EUR')).toMatchObject({ quantity_delta: 12, open_tracking: true });
    expect(movementBody(form({ direction: 'in', reason: 'purchase_receipt', unitCostText: '6,50' }), 'EUR')).toMatchObject({ quantity_delta: 1, unit_cost_cents: 650 });
    expect(movementBody(form({ reason: 'gift', beneficiaryId: 'c1', givenValueText: '15' }), 'EUR')).toMatchObject({ beneficiary_customer_id: 'c1', given_unit_value_ttc_cents: 1500 });
  });

  it.each([
    [{ status: 'ok', article: 3 }, line({}), 2, { kind: 'confirm', size: null, booked: 3 }],
    [{ status: 'ok', article: 2 }, line({}), 2, { kind: 'clear' }],
    [{ status: 'ok', sizes: [{ variant_id: 'v', label: 'M', booked: 2 }] }, line({ variantId: 'v' }), 1, { kind: 'confirm', size: 'M', booked: 2 }],
    [{ status: 'unavailable' }, line({}), 0, { kind: 'unverified' }],
    [null, line({}), 0, { kind: 'unverified' }],
  ])('rental check %#', (reply, article, newStock, expected) => {
    expect(rentalCheck(reply, article, newStock)).toEqual(expected);
  });

  it('reads quantities', () => {
    expect(['1', ' 7 ', '', 'abc', '-1', '1e3'].map(readQuantity)).toEqual([1, 7, 0, 0, 0, 0]);
  });
});

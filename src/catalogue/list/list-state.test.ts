import { afterEach, describe, expect, it } from 'vitest';
import { sampleProduct } from '../testing/sample-product.ts';
import { sampleVariant } from '../testing/sample-product.ts';
import { brandsOffered, categoryOrder, changeList, countedStock, initialListState, isNarrowed, listQuery, modelYearsOffered, readStoredSort, shownPrice, sortsFor, storeSort } from './list-state.ts';

const start = initialListState('name_asc');

describe('catalogue list query', () => {
  it.each([
    ['no search: spent trade-ins hidden', start, '', { limit: '50', offset: '0', status: 'active', sort: 'name_asc', hide_spent_trade_in: 'true' }],
    ['search trimmed, no trade-in flag', start, '  pneu  ', { limit: '50', offset: '0', status: 'active', sort: 'name_asc', q: 'pneu' }],
    ['page 2', { ...start, page: 2 }, '', { offset: '100' }],
    ['not new means used or refurbished', { ...start, condition: 'not_new' as const }, '', { condition: 'used,refurbished' }],
    ['filters only when set', { ...start, category: 'tubes', channel: 'rental' as const, brand: 'Michelin', modelYear: 2024, toComplete: true }, '', { category_code: 'tubes', channel: 'rental', brand: 'Michelin', model_year: '2024', needs_completion: 'true' }],
    ['category sort sends the shelf order', { ...start, sort: 'category_desc' as const }, '', { sort: 'category_desc', category_order: 'b,a' }],
    ['no shelf order with other sorts', { ...start, sort: 'price_asc' as const }, '', { sort: 'price_asc' }],
    ['stock sort falls back while archived', { ...start, status: 'archived' as const, sort: 'stock_desc' as const }, '', { status: 'archived', sort: 'name_asc' }],
  ])('%s', (_, state, search, expected) => {
    const query = listQuery(state, search, ['b', 'a']);
    expect(query).toMatchObject(expected);
    if (!('category_order' in expected)) expect(query).not.toHaveProperty('category_order');
    for (const absent of ['category_code', 'condition', 'channel', 'brand', 'model_year', 'needs_completion'] as const) {
      if (!(absent in expected)) expect(query).not.toHaveProperty(absent);
    }
  });

  it('goes back to page 0 on any change, and drops the category with a new status only', () => {
    const browsed = { ...start, page: 3, category: 'tubes' };
    expect(changeList(browsed, { search: 'x' })).toMatchObject({ page: 0, category: 'tubes' });
    expect(changeList(browsed, { sort: 'price_desc' })).toMatchObject({ page: 0, category: 'tubes' });
    expect(changeList(browsed, { status: 'active' })).toMatchObject({ page: 0, category: 'tubes' });
    expect(changeList(browsed, { status: 'archived' })).toMatchObject({ page: 0, category: null });
  });

  it('offers no stock or sales sorts for archived articles', () => {
    expect(sortsFor('archived')).not.toContain('best_sellers');
    expect(sortsFor('active')).toContain('best_sellers');
  });
});

describe('what the filters offer', () => {
  it('orders shelves by label in the interface language', () => {
    const labels: Record<string, string> = { a: 'Vélos', b: 'Éclairage', c: 'casques' };
    expect(categoryOrder(['a', 'b', 'c', 'zz'], (code) => labels[code], 'fr')).toEqual(['c', 'b', 'a', 'zz']);
  });

  it('lists each brand once, sorted, and model years newest first', () => {
    const products = [
      sampleProduct({ name: '1', brand: 'Shimano', model_year: 2022 }),
      sampleProduct({ name: '2', brand: ' shimano ', model_year: 2024 }),
      sampleProduct({ name: '3', brand: 'Éclair', model_year: 2022 }),
      sampleProduct({ name: '4', brand: null }),
    ];
    expect(brandsOffered(products, 'fr')).toEqual(['Éclair', 'Shimano']);
    expect(modelYearsOffered(products)).toEqual([2024, 2022]);
  });
});

describe('what a row shows', () => {
  it.each([
    ['own stock', sampleProduct({ name: 'a', stock_qty: 4, price_cents: 500 }), 4, 500],
    ['not counted', sampleProduct({ name: 'b', stock_qty: null, price_cents: null }), null, null],
    ['variants summed, lowest variant price', sampleProduct({ name: 'c', stock_qty: null, price_cents: null, variants: [sampleVariant({ label: 'S', stock_qty: 2, price_cents: 900 }), sampleVariant({ label: 'M', stock_qty: null, price_cents: 800 }), sampleVariant({ label: 'L', stock_qty: -1 })] }), 1, 800],
    ['no variant counted', sampleProduct({ name: 'd', stock_qty: null, variants: [sampleVariant({ label: 'S', stock_qty: null })] }), null, 1000],
  ])('%s', (_, product, stock, price) => {
    expect([countedStock(product), shownPrice(product)]).toEqual([stock, price]);
  });

  it('tells an empty catalogue from an empty search', () => {
    expect(isNarrowed(start, '  ')).toBe(false);
    expect(isNarrowed(start, 'x')).toBe(true);
    expect(isNarrowed({ ...start, toComplete: true }, '')).toBe(true);
    expect(isNarrowed({ ...start, sort: 'price_desc', page: 3 }, '')).toBe(false);
  });
});

describe('stored sort', () => {
  afterEach(() => localStorage.clear());
  it.each([
    [null, 'name_asc'],
    ['price_desc', 'price_desc'],
    ['favorite_first', 'name_asc'],
    ['DROP', 'name_asc'],
  ])('%s reads as %s', (stored, expected) => {
    if (stored !== null) localStorage.setItem('catalogue.product_sort', stored);
    expect(readStoredSort()).toBe(expected);
  });

  it('reads back what it stored', () => {
    storeSort('recent');
    expect(readStoredSort()).toBe('recent');
  });
});

import { afterEach, describe, expect, it } from 'vitest';
import { sampleProduct } from '../testing/sample-product.ts';
import { brandsOffered, categoryOrder, changeList, initialListState, listQuery, modelYearsOffered, readStoredSort, sortsFor, storeSort } from './list-state.ts';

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

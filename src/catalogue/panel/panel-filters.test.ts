import { afterEach, describe, expect, it } from 'vitest';
import { activeFilterCount, DEFAULT_PANEL_FILTERS, parsePanelFilters, readPanelFilters, readPanelKind, readPanelSort, storePanelFilters } from './panel-filters.ts';

describe('stored panel filters', () => {
  afterEach(() => {
    localStorage.clear();
    sessionStorage.clear();
  });

  it.each([
    ['nothing stored', null, {}],
    ['not an object', [1, 2], {}],
    ['a text', 'brand', {}],
    ['min above max drops both', { minCents: 500, maxCents: 100 }, {}],
    ['a valid range is kept', { minCents: 100, maxCents: 500 }, { minCents: 100, maxCents: 500 }],
    ['negative or unsafe amounts', { minCents: -1, maxCents: 2 ** 60 }, {}],
    ['a decimal amount', { minCents: 1.5 }, {}],
    ['unknown condition and tracking', { condition: 'broken', tracking: 'rfid' }, {}],
    ['known values', { condition: 'not_new', tracking: 'units', brand: 'Look', size: 'M', modelYear: 2023, inStockOnly: true, promotedOnly: true, engravingOnly: true },
      { condition: 'not_new', tracking: 'units', brand: 'Look', size: 'M', modelYear: 2023, inStockOnly: true, promotedOnly: true, engravingOnly: true }],
    ['wrong types fall back one by one', { brand: 7, inStockOnly: 'yes', modelYear: '2023', size: 'L' }, { size: 'L' }],
  ])('%s', (_, stored, expected) => {
    expect(parsePanelFilters(stored)).toEqual({ ...DEFAULT_PANEL_FILTERS, ...expected });
  });

  it('gives all defaults for an unreadable text, and reads back what it stored', () => {
    localStorage.setItem('caisse.catalogue_filters', '{not json');
    expect(readPanelFilters()).toEqual(DEFAULT_PANEL_FILTERS);
    storePanelFilters({ ...DEFAULT_PANEL_FILTERS, brand: 'Look' });
    expect(readPanelFilters().brand).toBe('Look');
  });

  it('counts each changed filter once, a price range once', () => {
    expect(activeFilterCount(DEFAULT_PANEL_FILTERS)).toBe(0);
    expect(activeFilterCount({ ...DEFAULT_PANEL_FILTERS, brand: 'Look', inStockOnly: true, minCents: 100, maxCents: 900 })).toBe(3);
  });

  it('reads sort and kind with their defaults', () => {
    expect([readPanelSort(), readPanelKind()]).toEqual(['name_asc', 'all']);
    localStorage.setItem('caisse.catalogue_sort', 'price_desc');
    sessionStorage.setItem('caisse.catalogue_kind', 'services');
    expect([readPanelSort(), readPanelKind()]).toEqual(['price_desc', 'services']);
    localStorage.setItem('caisse.catalogue_sort', 'brand_asc');
    expect(readPanelSort()).toBe('name_asc');
  });
});

import type { ProductRecord } from '@tarvo/caisse-core';
import { describe, expect, it } from 'vitest';
import { listDisplayPrice, sampleProduct, sampleVariant } from '../testing/sample-product.ts';
import { DEFAULT_PANEL_FILTERS, type PanelFilters } from './panel-filters.ts';
import { lessTheTicket, panelArticles, settleFilters, type DisplayPriceOf, type PanelQuery } from './panel-catalogue.ts';

const CATALOGUE: ProductRecord[] = [
  sampleProduct({ name: 'Chambre à air', stock_qty: 3, price_cents: 590, brand: 'Michelin', created_at: '2026-02-01T00:00:00Z' }),
  sampleProduct({ name: 'Antivol U', stock_qty: 0, price_cents: 3990, brand: 'Abus', engraving_required: true }),
  sampleProduct({ name: 'Casque', stock_qty: null, price_cents: 4990, variants: [sampleVariant({ label: 'S', stock_qty: 0 }), sampleVariant({ label: 'M', stock_qty: 2, price_cents: 5490 })] }),
  sampleProduct({ name: 'Vélo occasion', condition: 'used', tracks_units: true, stock_qty: 1, price_cents: 25000, model_year: 2019 }),
  sampleProduct({ name: 'Révision', type: 'service', stock_qty: null, price_cents: 6900 }),
  sampleProduct({ name: 'Forfait crevaison', type: 'pack', stock_qty: null, price_cents: 1500, pack: { pricing_mode: 'fixed', slots: [{ name: 'Chambre', quantity: 1, options: [{ product_id: 'Chambre à air' }] }] } }),
  sampleProduct({ name: 'Pédales archivées', archived_at: '2026-01-01T00:00:00Z' }),
  sampleProduct({ name: 'Location seule', for_sale: false }),
];

const nothingHeld = () => 0;
const listPrices = listDisplayPrice(CATALOGUE);
const query = (extra: Partial<PanelQuery> = {}, filters: Partial<PanelFilters> = {}): PanelQuery => ({
  kind: 'all', category: null, search: '', sort: 'name_asc', language: 'fr', held: nothingHeld, displayPrice: listPrices, ...extra, filters: { ...DEFAULT_PANEL_FILTERS, ...filters },
});
const names = (extra?: Partial<PanelQuery>, filters?: Partial<PanelFilters>) => panelArticles(CATALOGUE, query(extra, filters)).articles.map((product) => product.name);

describe('till catalogue panel', () => {
  it('shows what is for sale and live, exhausted articles after the others', () => {
    expect(names()).toEqual(['Casque', 'Chambre à air', 'Forfait crevaison', 'Révision', 'Vélo occasion', 'Antivol U']);
  });

  it('takes the open ticket off the stock: the last tube on the ticket exhausts the tube and its pack', () => {
    const held = (productId: string) => (productId === 'Chambre à air' ? 3 : 0);
    expect(names({ held }).slice(-3)).toEqual(['Antivol U', 'Chambre à air', 'Forfait crevaison']);
    const less = lessTheTicket(CATALOGUE, held);
    expect(less[0]!.stock_qty).toBe(0);
    expect(less[1]).toBe(CATALOGUE[1]);
    // The same quantity held gives the same copy (its tile is not drawn again); another, a fresh one.
    expect(lessTheTicket(CATALOGUE, held)[0]).toBe(less[0]);
    expect(lessTheTicket(CATALOGUE, (productId) => (productId === 'Chambre à air' ? 2 : 0))[0]!.stock_qty).toBe(1);
  });

  it('reads the stock as the stock status does: reservations count, an article all held is not exhausted', () => {
    const catalogue = [
      sampleProduct({ name: 'Réservé', stock_qty: 2, reserved_qty: 2 }),
      sampleProduct({ name: 'Tenu', stock_qty: 4, sellable_qty: 0 }),
      sampleProduct({ name: 'Libre', stock_qty: 1 }),
    ];
    const result = panelArticles(catalogue, query({ displayPrice: listDisplayPrice(catalogue) }));
    expect(result.articles.map((product) => product.name)).toEqual(['Libre', 'Tenu', 'Réservé']);
    expect([...result.exhausted].map((id) => catalogue.find((product) => product.id === id)!.name)).toEqual(['Réservé']);
    const inStock = panelArticles(catalogue, query({ displayPrice: listDisplayPrice(catalogue) }, { inStockOnly: true }));
    expect(inStock.articles.map((product) => product.name)).toEqual(['Libre']);
  });

  it('takes a held variant off that variant only', () => {
    const held = (productId: string, variantId: string | null) => (productId === 'Casque' && variantId === 'M' ? 2 : 0);
    expect(lessTheTicket(CATALOGUE, held)[2]!.variants.map((variant) => variant.stock_qty)).toEqual([0, 0]);
    expect(names({ held }, { inStockOnly: true })).not.toContain('Casque');
  });

  it.each<[string, Partial<PanelQuery>, Partial<PanelFilters>, string[]]>([
    ['services', { kind: 'services' }, {}, ['Révision']],
    ['goods', { kind: 'goods' }, { inStockOnly: true }, ['Casque', 'Chambre à air', 'Forfait crevaison', 'Vélo occasion']],
    ['condition new, none meaning new', {}, { condition: 'new', inStockOnly: true }, ['Casque', 'Chambre à air', 'Forfait crevaison', 'Révision']],
    ['condition not new', {}, { condition: 'not_new' }, ['Vélo occasion']],
    ['brand, whatever its case', {}, { brand: 'michelin' }, ['Chambre à air']],
    ['model year', {}, { modelYear: 2019 }, ['Vélo occasion']],
    ['tracked by units, services left out', {}, { tracking: 'units' }, ['Vélo occasion']],
    ['counted by counter, services left out', {}, { tracking: 'counter', inStockOnly: true }, ['Casque', 'Chambre à air', 'Forfait crevaison']],
    ['size: a live variant of that label', {}, { size: 'S' }, ['Casque']],
    ['size in stock when in-stock-only is on', {}, { size: 'S', inStockOnly: true }, []],
    ['price range meets the lowest and highest prices', {}, { minCents: 5200, maxCents: 7000 }, ['Casque', 'Révision']],
    ['price floor only', {}, { minCents: 20000 }, ['Vélo occasion']],
    ['engraving only', {}, { engravingOnly: true }, ['Antivol U']],
    ['search by tier, then the sort', { search: 'c' }, {}, ['Casque', 'Chambre à air', 'Forfait crevaison', 'Vélo occasion']],
  ])('filters: %s', (_, extra, filters, expected) => {
    expect(names(extra, filters)).toEqual(expected);
  });

  it('marks a fuzzy search', () => {
    expect(panelArticles(CATALOGUE, query({ search: 'chanbre' }))).toMatchObject({ mode: 'fuzzy', articles: [{ name: 'Chambre à air' }] });
  });

  it('offers only reduced articles with promoted-only, by the display price given', () => {
    const ruled: DisplayPriceOf = (product, variantId) => ({ ...listPrices(product, variantId), reductionBasisPoints: product.brand === 'Abus' ? 1250 : null });
    expect(names({ displayPrice: ruled }, { promotedOnly: true })).toEqual(['Antivol U']);
    expect(names({}, { promotedOnly: true })).toEqual([]);
  });

  it.each<[PanelQuery['sort'], string[]]>([
    ['price_asc', ['Chambre à air', 'Forfait crevaison', 'Casque', 'Révision', 'Vélo occasion', 'Antivol U']],
    ['price_desc', ['Vélo occasion', 'Révision', 'Casque', 'Forfait crevaison', 'Chambre à air', 'Antivol U']],
    ['stock_asc', ['Vélo occasion', 'Casque', 'Chambre à air', 'Forfait crevaison', 'Révision', 'Antivol U']],
    ['recent', ['Chambre à air', 'Casque', 'Forfait crevaison', 'Révision', 'Vélo occasion', 'Antivol U']],
  ])('sorts by %s with exhausted articles last', (sort, expected) => {
    expect(names({ sort })).toEqual(expected);
  });

  it('sorts by sales when the till has them, by name otherwise', () => {
    const sales = (id: string) => (id === 'Révision' ? { quantity: 9, lastSoldAt: '2026-03-01' } : id === 'Casque' ? { quantity: 2, lastSoldAt: '2026-03-05' } : undefined);
    expect(names({ sort: 'best_sellers', sales }).slice(0, 3)).toEqual(['Révision', 'Casque', 'Chambre à air']);
    expect(names({ sort: 'last_sold', sales }).slice(0, 3)).toEqual(['Casque', 'Révision', 'Chambre à air']);
  });

  it('resets filters the catalogue no longer supports', () => {
    const stale = { ...DEFAULT_PANEL_FILTERS, brand: 'Brooks', size: 'XL', tracking: 'units' as const };
    expect(settleFilters(stale, CATALOGUE)).toEqual({ ...stale, brand: '', size: '' });
    const allCounted = CATALOGUE.filter((product) => !product.tracks_units);
    expect(settleFilters({ ...stale, brand: 'ABUS', size: 'M' }, allCounted)).toMatchObject({ brand: 'ABUS', size: 'M', tracking: 'all' });
  });
});

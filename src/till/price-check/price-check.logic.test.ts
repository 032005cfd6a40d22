import { expect, test } from 'vitest';
import { sampleProduct, sampleVariant } from '../../catalogue/testing/sample-product.ts';
import { searchArticles, stockGrid, type OtherShop } from './price-check.logic.ts';

const jersey = sampleProduct({
  name: 'jersey',
  variants: [sampleVariant({ label: 'M', stock_qty: 4, reserved_qty: 1 }), sampleVariant({ label: 'L', stock_qty: 0, for_sale: false })],
});

const shop = (name: string, carried: boolean, units: OtherShop['units']): OtherShop => ({ establishment_id: name, name, carried, units });

test('this shop first, then others by name: per size, as a total, not carried; then stock on order by day', () => {
  const grid = stockGrid(jersey, {
    other_shops: [
      shop('Nantes', false, []),
      shop('Lyon', true, [{ quantity: 3 }]),
      shop('Brest', true, [
        { variant_id: 'M', quantity: 2 },
        { variant_id: 'L', quantity: 1 },
        { variant_id: 'M', quantity: 5, expected_at: '2026-12-24' },
      ]),
      shop('Angers', true, [
        { variant_id: 'L', quantity: 1, expected_at: '2026-12-23' },
        { variant_id: 'M', quantity: 2, expected_at: '2027-01-10' },
        { variant_id: 'M', quantity: 1, expected_at: '2027-01-15' },
        { variant_id: 'L', quantity: 4, expected_at: null },
      ]),
    ],
  });
  expect(grid.columns).toEqual([
    { variantId: 'M', label: 'M', forSale: true },
    { variantId: 'L', label: 'L', forSale: false },
  ]);
  expect(grid.rows).toEqual([
    { kind: 'here', cells: [{ sellable: 3, reserved: 1 }, { sellable: 0, reserved: 0 }] },
    { kind: 'shop', name: 'Angers', cells: [0, 0] },
    { kind: 'shop', name: 'Brest', cells: [2, 1] },
    { kind: 'shop_total', name: 'Lyon', total: 3 },
    { kind: 'shop_not_carried', name: 'Nantes' },
    // Three expected days: the first two shown, the rest summed as later.
    { kind: 'incoming', day: '2026-12-23', cells: [0, 1] },
    { kind: 'incoming', day: '2026-12-24', cells: [5, 0] },
    { kind: 'incoming_later', cells: [3, 0] },
    { kind: 'incoming_undated', cells: [0, 4] },
  ]);
});

test('an article without sizes has one column, and without availability only this shop', () => {
  const grid = stockGrid(sampleProduct({ name: 'tube', stock_qty: null }), null);
  expect(grid.columns).toEqual([{ variantId: null, label: null, forSale: true }]);
  expect(grid.rows).toEqual([{ kind: 'here', cells: [{ sellable: null, reserved: 0 }] }]);
});

test('a search lists sellable matches, archived ones last, at most eight, from two characters', () => {
  const catalogue = [
    sampleProduct({ name: 'Pneu route archivé', archived_at: '2026-01-01T00:00:00.000Z' }),
    ...Array.from({ length: 9 }, (_, index) => sampleProduct({ name: `Pneu route ${index}` })),
    sampleProduct({ name: 'Pneu hors vente', for_sale: false }),
  ];
  expect(searchArticles(catalogue, 'p')).toEqual([]);
  const found = searchArticles(catalogue, 'pneu');
  expect(found).toHaveLength(8);
  expect(found.map((article) => article.name)).not.toContain('Pneu hors vente');
  expect(searchArticles(catalogue.slice(0, 3), 'pneu').map((article) => article.name)).toEqual(['Pneu route 0', 'Pneu route 1', 'Pneu route archivé']);
});

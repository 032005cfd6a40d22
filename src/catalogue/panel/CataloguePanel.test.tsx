import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ProductRecord } from '@tarvo/caisse-core';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import '../../i18n';
import { setActiveCurrency } from '../../money';
import { listDisplayPrice, sampleProduct, sampleVariant } from '../testing/sample-product.ts';
import { CataloguePanel } from './CataloguePanel';
import type { HeldQuantity } from './panel-catalogue.ts';

const CATALOGUE = [
  sampleProduct({ name: 'Chambre à air', stock_qty: 3, price_cents: 590, brand: 'Michelin', category_code: 'tubes' }),
  sampleProduct({ name: 'Antivol U', stock_qty: 0, price_cents: 3990, brand: 'Abus' }),
  sampleProduct({ name: 'Casque', stock_qty: null, price_cents: null, variants: [sampleVariant({ label: 'S', stock_qty: 1, price_cents: 4990 }), sampleVariant({ label: 'M', stock_qty: 2, price_cents: 5490 })] }),
];

function showPanel(products: readonly ProductRecord[] = CATALOGUE, held: HeldQuantity = () => 0) {
  const onPick = vi.fn<(product: ProductRecord) => void>();
  render(<CataloguePanel products={products} displayPrice={listDisplayPrice(products)} categories={[{ code: 'tubes', group_code: 'bike', kind: 'goods', label: 'Chambres à air' }]} held={held} onPick={onPick} />);
  return { onPick };
}
const tileNames = () => screen.queryAllByTestId('catalogue-tile').map((tile) => tile.querySelector('.tv-text')!.textContent);

describe('till catalogue panel', () => {
  beforeAll(() => setActiveCurrency('EUR'));
  afterEach(() => {
    localStorage.clear();
    sessionStorage.clear();
  });

  it('shows exhausted articles last, marked, with the lowest price of a sized article', () => {
    showPanel(CATALOGUE, (productId) => (productId === 'Chambre à air' ? 3 : 0));
    expect(tileNames()).toEqual(['Casque', 'Antivol U', 'Chambre à air']);
    const [casque, antivol, tube] = screen.getAllByTestId('catalogue-tile');
    expect(within(casque!).getByText(/dès 49,90/)).toBeTruthy();
    expect(within(antivol!).getByText('Épuisé')).toBeTruthy();
    expect(within(tube!).getByText('Épuisé')).toBeTruthy();
  });

  it('searches as typed, forgives a typo with a notice, and hands the picked article over', async () => {
    const { onPick } = showPanel();
    await userEvent.type(screen.getByTestId('catalogue-panel-search'), 'antviol');
    expect(tileNames()).toEqual(['Antivol U']);
    expect(screen.getByText(/Aucun article ne correspond exactement à « antviol »/)).toBeTruthy();
    await userEvent.click(screen.getByTestId('catalogue-tile'));
    expect(onPick).toHaveBeenCalledWith(CATALOGUE[1]);
  });

  it('applies the stored filters, shows how many are on, and clears a brand the catalogue no longer has', () => {
    localStorage.setItem('caisse.catalogue_filters', JSON.stringify({ inStockOnly: true, brand: 'Brooks', minCents: 500, maxCents: 100 }));
    showPanel();
    expect(tileNames()).toEqual(['Casque', 'Chambre à air']);
    expect(within(screen.getByTestId('catalogue-panel-filters')).getByText('1')).toBeTruthy();
    expect(JSON.parse(localStorage.getItem('caisse.catalogue_filters')!)).toMatchObject({ inStockOnly: true, brand: '', minCents: null, maxCents: null });
  });

  it('names a refused price bound under its field and applies no range until it is corrected', async () => {
    showPanel();
    await userEvent.click(screen.getByTestId('catalogue-panel-filters'));
    await userEvent.type(screen.getByTestId('catalogue-panel-price-min'), '12,5,0');
    expect(screen.getByTestId('catalogue-panel-price-min-error').textContent).toBe('Ce n’est pas un montant : écrivez par exemple 12,50.');
    await userEvent.keyboard('{Escape}');
    expect(screen.getByTestId('catalogue-panel-filters-drawer')).toBeTruthy();
    expect(tileNames()).toHaveLength(3);

    await userEvent.clear(screen.getByTestId('catalogue-panel-price-min'));
    await userEvent.type(screen.getByTestId('catalogue-panel-price-min'), '10');
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByTestId('catalogue-panel-filters-drawer')).toBeNull();
    expect(tileNames()).toEqual(['Casque', 'Antivol U']);
  });

  it('waits for the catalogue', () => {
    render(<CataloguePanel products={undefined} displayPrice={listDisplayPrice([])} held={() => 0} onPick={() => {}} />);
    expect(screen.queryAllByTestId('catalogue-tile')).toEqual([]);
    expect(screen.queryByText('Aucun article ne correspond à cette recherche.')).toBeNull();
  });
});

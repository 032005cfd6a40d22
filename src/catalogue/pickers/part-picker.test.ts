import { describe, expect, it } from 'vitest';
import { sampleProduct } from '../testing/sample-product.ts';
import { PART_PICKER_TAB_LIMIT, partPickerTabs } from './part-picker.ts';

const CATALOGUE = [
  sampleProduct({ name: 'plaquettes route' }),
  sampleProduct({ name: 'Câble frein' }),
  sampleProduct({ name: 'Frein à disque', tracks_units: true }),
  sampleProduct({ name: 'Réglage freins', type: 'service' }),
  sampleProduct({ name: 'Forfait freinage', type: 'pack' }),
  sampleProduct({ name: 'Frein système', is_system: true }),
  sampleProduct({ name: 'Frein archivé', archived_at: '2026-01-01T00:00:00Z' }),
  sampleProduct({ name: 'Frein location', for_sale: false }),
];
const tabNames = (text: string, atCost = false) => {
  const { tabs } = partPickerTabs(CATALOGUE, text, { atCost, language: 'fr' });
  return Object.fromEntries(Object.entries(tabs).map(([tab, products]) => [tab, products.map((product) => product.name)]));
};

describe('workshop part picker', () => {
  it('splits what a work order may take into packs, services and parts, by tier then name', () => {
    expect(tabNames('frein')).toEqual({ forfaits: ['Forfait freinage'], services: ['Réglage freins'], parts: ['Frein à disque', 'Câble frein'] });
    expect(tabNames('')).toMatchObject({ parts: ['Câble frein', 'Frein à disque', 'plaquettes route'] });
  });

  it('leaves out goods tracked unit by unit for parts at cost', () => {
    expect(tabNames('frein', true).parts).toEqual(['Câble frein']);
  });

  it('shows at most sixty per tab', () => {
    const many = Array.from({ length: 75 }, (_, index) => sampleProduct({ name: `Rayon ${String(index).padStart(2, '0')}` }));
    const { tabs } = partPickerTabs(many, 'rayon', { atCost: false, language: 'fr' });
    expect(tabs.parts).toHaveLength(PART_PICKER_TAB_LIMIT);
    expect(tabs.parts[0]!.name).toBe('Rayon 00');
  });
});

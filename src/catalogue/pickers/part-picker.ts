// What the workshop's part pickers offer from the cached catalogue, tab by tab.
import { CATALOGUE_FIELDS, catalogueDocument, searchItems, type MatchMode, type ProductRecord } from '@tarvo/caisse-core';

export const PART_PICKER_TAB_LIMIT = 60;
export type PartPickerTab = 'forfaits' | 'services' | 'parts';

export interface PartPickerResult {
  tabs: Record<PartPickerTab, ProductRecord[]>;
  mode: MatchMode;
}

const tabOf = (product: ProductRecord): PartPickerTab => (product.type === 'pack' ? 'forfaits' : product.type === 'service' ? 'services' : 'parts');

/**
 * Articles a work order may take, found by the typed text, by tier then name. Parts charged at
 * cost leave out goods tracked unit by unit: a unit carries its own price.
 */
export function partPickerTabs(products: readonly ProductRecord[], text: string, options: { atCost: boolean; language: string }): PartPickerResult {
  const offered = products.filter(
    (product) => !product.is_system && product.for_sale && product.archived_at === null && !(options.atCost && product.type !== 'service' && product.tracks_units),
  );
  const found = searchItems(text, offered, (product) => catalogueDocument(product), CATALOGUE_FIELDS);
  const names = new Intl.Collator(options.language, { sensitivity: 'accent' });
  const ordered = [...found.hits].sort((a, b) => a.tier - b.tier || names.compare(a.item.name, b.item.name));
  const tabs: Record<PartPickerTab, ProductRecord[]> = { forfaits: [], services: [], parts: [] };
  for (const { item } of ordered) {
    const tab = tabs[tabOf(item)];
    if (tab.length < PART_PICKER_TAB_LIMIT) tab.push(item);
  }
  return { tabs, mode: found.mode };
}

// The catalogue list's state and the search query it asks the service for.
import type { ProductRecord } from '@tarvo/caisse-core';
import { readStored, writeStored } from '../../services/web-storage.ts';

export const LIST_PAGE_SIZE = 50;
export const SEARCH_DEBOUNCE_MS = 250;

export type ListStatus = 'active' | 'archived';
export type ConditionFilter = 'all' | 'new' | 'not_new' | 'used' | 'refurbished';
export type ChannelFilter = 'all' | 'sale' | 'rental';
export const CONDITIONS: readonly ConditionFilter[] = ['all', 'new', 'not_new', 'used', 'refurbished'];
export const CHANNELS: readonly ChannelFilter[] = ['all', 'sale', 'rental'];

/** The sorts the screen offers, in menu order. */
export const LIST_SORTS = [
  'name_asc', 'name_desc', 'category_asc', 'category_desc', 'brand_asc', 'brand_desc', 'price_asc', 'price_desc',
  'stock_asc', 'stock_desc', 'vat_asc', 'vat_desc', 'recent', 'best_sellers', 'last_sold',
] as const;
export type ListSort = (typeof LIST_SORTS)[number];
export const DEFAULT_LIST_SORT: ListSort = 'name_asc';
/** Stock and sales say nothing of articles no longer sold. */
const LIVE_ONLY_SORTS = new Set<ListSort>(['stock_asc', 'stock_desc', 'best_sellers', 'last_sold']);

export interface ListState {
  search: string;
  status: ListStatus;
  category: string | null;
  condition: ConditionFilter;
  channel: ChannelFilter;
  brand: string | null;
  modelYear: number | null;
  toComplete: boolean;
  sort: ListSort;
  page: number;
}

export const initialListState = (sort: ListSort): ListState => ({
  search: '', status: 'active', category: null, condition: 'all', channel: 'all', brand: null, modelYear: null, toComplete: false, sort, page: 0,
});

/** Any change of search, status, filters or sort goes back to the first page; a new status drops the category. */
export function changeList(state: ListState, patch: Partial<Omit<ListState, 'page'>>): ListState {
  const statusChanged = patch.status !== undefined && patch.status !== state.status;
  return { ...state, ...patch, ...(statusChanged && { category: null }), page: 0 };
}

/** Whether a search or any filter narrows the list: an empty answer then is not an empty catalogue. */
export const isNarrowed = (state: ListState, search: string) =>
  search.trim() !== '' || state.status !== 'active' || state.category !== null || state.condition !== 'all' || state.channel !== 'all' ||
  state.brand !== null || state.modelYear !== null || state.toComplete;

export const effectiveSort = (sort: ListSort, status: ListStatus): ListSort =>
  status === 'archived' && LIVE_ONLY_SORTS.has(sort) ? DEFAULT_LIST_SORT : sort;

export const sortsFor = (status: ListStatus): ListSort[] => LIST_SORTS.filter((sort) => effectiveSort(sort, status) === sort);

const CONDITION_QUERY: Record<Exclude<ConditionFilter, 'all'>, string> = {
  new: 'new',
  not_new: 'used,refurbished',
  used: 'used',
  refurbished: 'refurbished',
};

/** The search query of a page; `search` is the text as debounced, `categoryOrder` the shop's shelves by label. */
export function listQuery(state: ListState, search: string, categoryOrder: readonly string[]): Record<string, string> {
  const sort = effectiveSort(state.sort, state.status);
  const text = search.trim();
  const query: Record<string, string> = {
    limit: String(LIST_PAGE_SIZE),
    offset: String(state.page * LIST_PAGE_SIZE),
    status: state.status,
    sort,
  };
  if (text !== '') query.q = text;
  else query.hide_spent_trade_in = 'true';
  if (state.category !== null) query.category_code = state.category;
  if (state.condition !== 'all') query.condition = CONDITION_QUERY[state.condition];
  if (state.channel !== 'all') query.channel = state.channel;
  if (state.brand !== null) query.brand = state.brand;
  if (state.modelYear !== null) query.model_year = String(state.modelYear);
  if (state.toComplete) query.needs_completion = 'true';
  if ((sort === 'category_asc' || sort === 'category_desc') && categoryOrder.length > 0) query.category_order = categoryOrder.join(',');
  return query;
}

/** Shelf codes ordered by their label in the interface language (code when no label). */
export function categoryOrder(codes: readonly string[], labelOf: (code: string) => string | undefined, language: string): string[] {
  const collator = new Intl.Collator(language, { sensitivity: 'base' });
  return [...codes].sort((a, b) => collator.compare(labelOf(a) ?? a, labelOf(b) ?? b));
}

/** Brands present in the catalogue, sorted in the interface language, each once whatever its case. */
export function brandsOffered(products: readonly ProductRecord[], language: string): string[] {
  const collator = new Intl.Collator(language, { sensitivity: 'base' });
  const byKey = new Map<string, string>();
  for (const product of products) {
    const brand = product.brand?.trim();
    if (brand) byKey.set(brand.toLocaleLowerCase(language), byKey.get(brand.toLocaleLowerCase(language)) ?? brand);
  }
  return [...byKey.values()].sort(collator.compare);
}

/** Model years present in the catalogue, newest first. */
export function modelYearsOffered(products: readonly ProductRecord[]): number[] {
  const years = new Set(products.map((product) => product.model_year).filter((year): year is number => year !== null));
  return [...years].sort((a, b) => b - a);
}

const SORT_KEY = 'catalogue.product_sort';

export function readStoredSort(): ListSort {
  const stored = readStored('local', SORT_KEY);
  return LIST_SORTS.includes(stored as ListSort) ? (stored as ListSort) : DEFAULT_LIST_SORT;
}

export function storeSort(sort: ListSort): void {
  writeStored('local', SORT_KEY, sort);
}

/** The counted stock of an article (its own, or its live variants summed); null when not counted. */
export function countedStock(product: ProductRecord): number | null {
  if (product.stock_qty !== null || product.variants.length === 0) return product.stock_qty;
  const counted = product.variants.map((variant) => variant.stock_qty).filter((quantity): quantity is number => quantity !== null);
  return counted.length === 0 ? null : counted.reduce((sum, quantity) => sum + quantity, 0);
}

/** The list price shown: the article's, else the lowest of its variants. */
export function shownPrice(product: ProductRecord): number | null {
  if (product.price_cents !== null) return product.price_cents;
  const prices = product.variants.map((variant) => variant.price_cents).filter((cents): cents is number => cents !== null);
  return prices.length === 0 ? null : Math.min(...prices);
}

/** The list's filters as a saved view holds them: only what differs from the defaults. */
export function viewQueryOf(state: ListState): Record<string, string> {
  const query: Record<string, string> = {};
  if (state.search.trim() !== '') query.q = state.search.trim();
  if (state.status !== 'active') query.status = state.status;
  if (state.category !== null) query.category = state.category;
  if (state.condition !== 'all') query.condition = state.condition;
  if (state.channel !== 'all') query.channel = state.channel;
  if (state.brand !== null) query.brand = state.brand;
  if (state.modelYear !== null) query.year = String(state.modelYear);
  if (state.toComplete) query.to_complete = '1';
  if (state.sort !== DEFAULT_LIST_SORT) query.sort = state.sort;
  return query;
}

const oneOf = <T extends string>(values: readonly T[], value: string | undefined, fallback: T): T =>
  values.includes(value as T) ? (value as T) : fallback;

/** The state a view's query asks for, read defensively: an unknown value is the default. */
export function stateOfViewQuery(query: Readonly<Record<string, string>>): ListState {
  const year = Number(query.year);
  return {
    search: query.q ?? '',
    status: query.status === 'archived' ? 'archived' : 'active',
    category: query.category || null,
    condition: oneOf(CONDITIONS, query.condition, 'all'),
    channel: oneOf(CHANNELS, query.channel, 'all'),
    brand: query.brand || null,
    modelYear: Number.isInteger(year) && year >= 1900 && year <= 2999 ? year : null,
    toComplete: query.to_complete === '1',
    sort: oneOf(LIST_SORTS, query.sort, DEFAULT_LIST_SORT),
    page: 0,
  };
}

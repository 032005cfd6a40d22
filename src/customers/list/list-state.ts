// The customer list's state, its address query (also what a saved view holds) and its stored sort.

import type { ListQuery } from '../../list-view/views.ts';
import type { CustomerListRequest } from '../customers.api.ts';
import { CUSTOMER_PAGE_SIZE } from '../customers.api.ts';

export const CUSTOMER_SORT_KEYS = ['client', 'contact', 'activity'] as const;
export type CustomerSortKey = (typeof CUSTOMER_SORT_KEYS)[number];
export interface CustomerSort {
  readonly key: CustomerSortKey;
  readonly direction: 'asc' | 'desc';
}
export const DEFAULT_CUSTOMER_SORT: CustomerSort = { key: 'client', direction: 'asc' };
export const SORT_STORAGE_KEY = 'tableSort.customers';

export type CustomerTypeChoice = 'all' | 'individual' | 'company';
const TYPES: readonly CustomerTypeChoice[] = ['all', 'individual', 'company'];

export interface CustomerListState {
  readonly search: string;
  readonly type: CustomerTypeChoice;
  readonly tag: string;
  readonly segment: string;
  readonly shop: string;
  readonly sort: CustomerSort;
  readonly page: number;
}

export const BLANK_LIST_STATE: CustomerListState = { search: '', type: 'all', tag: '', segment: '', shop: '', sort: DEFAULT_CUSTOMER_SORT, page: 1 };

const SEARCH_MAX = 200;
const TAG_MAX = 40;
const ID = /^[A-Za-z0-9_-]{1,100}$/;
const idOf = (text: unknown) => (typeof text === 'string' && ID.test(text) ? text : '');
const oneOf = <T extends string>(values: readonly T[], value: unknown): T | null => (values.includes(value as T) ? (value as T) : null);

/** A stored or addressed sort, each part read alone: whatever is not understood is the default's. */
export function sortOf(key: unknown, direction: unknown): CustomerSort {
  const known = oneOf(CUSTOMER_SORT_KEYS, key);
  if (!known) return DEFAULT_CUSTOMER_SORT;
  return { key: known, direction: oneOf(['asc', 'desc'] as const, direction) ?? 'asc' };
}

/** The sort kept in local storage; a missing, broken or foreign value reads as the default. */
export function readStoredSort(raw: string | null): CustomerSort {
  if (raw === null) return DEFAULT_CUSTOMER_SORT;
  try {
    const parsed: unknown = JSON.parse(raw);
    if (typeof parsed !== 'object' || parsed === null) return DEFAULT_CUSTOMER_SORT;
    const { key, direction } = parsed as Record<string, unknown>;
    return sortOf(key, direction);
  } catch {
    return DEFAULT_CUSTOMER_SORT;
  }
}

export const storedSortText = (sort: CustomerSort) => JSON.stringify({ key: sort.key, direction: sort.direction });

const isDefaultSort = (sort: CustomerSort) => sort.key === DEFAULT_CUSTOMER_SORT.key && sort.direction === DEFAULT_CUSTOMER_SORT.direction;

/**
 * The address query of the state, defaults left out: no `type` for all, no `dir` but for
 * descending, no `page` for the first; the segment the route itself names is not repeated.
 */
export function customerListQuery(state: CustomerListState, routeSegment: string | null): ListQuery {
  const query: ListQuery = {};
  if (state.search.trim()) query.q = state.search.trim();
  if (state.type !== 'all') query.type = state.type;
  if (state.tag) query.tag = state.tag;
  if (state.segment && state.segment !== routeSegment) query.segment = state.segment;
  if (state.shop) query.shop = state.shop;
  if (!isDefaultSort(state.sort)) {
    query.sort = state.sort.key;
    if (state.sort.direction === 'desc') query.dir = 'desc';
  }
  if (state.page > 1) query.page = String(state.page);
  return query;
}

/** The state an address or a view names; without a sort in it, the stored one. */
export function customerListStateOf(query: ListQuery, stored: CustomerSort): CustomerListState {
  const page = Number(query.page);
  return {
    search: (query.q ?? '').slice(0, SEARCH_MAX),
    type: oneOf(TYPES, query.type) ?? 'all',
    tag: (query.tag ?? '').trim().slice(0, TAG_MAX),
    segment: idOf(query.segment),
    shop: idOf(query.shop),
    sort: query.sort === undefined ? stored : sortOf(query.sort, query.dir ?? 'asc'),
    page: Number.isInteger(page) && page >= 1 ? page : 1,
  };
}

/** A route naming a segment starts from it alone: the other filters are cleared. */
export const stateOfRouteSegment = (segment: string, sort: CustomerSort): CustomerListState => ({ ...BLANK_LIST_STATE, sort, segment: idOf(segment) });

const SERVICE_SORT = { client: 'name', contact: 'email', activity: 'activity' } as const;

/** What the service is asked; the search is the text once debounced. */
export function customerRequestOf(state: CustomerListState, search: string): CustomerListRequest {
  return {
    q: search,
    customerType: state.type === 'all' ? null : state.type,
    tag: state.tag || null,
    segmentId: state.segment || null,
    shopId: state.shop || null,
    sort: SERVICE_SORT[state.sort.key],
    order: state.sort.direction,
    offset: (state.page - 1) * CUSTOMER_PAGE_SIZE,
  };
}

/** Whether anything narrows the list (the sort and the page do not). */
export const isFiltered = (state: CustomerListState) => Boolean(state.search.trim() || state.type !== 'all' || state.tag || state.segment || state.shop);

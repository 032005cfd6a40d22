// The stored-values list's controls as its address query, which is also what a saved view holds.
import { periodFromQuery, periodQuery, PERIOD_PRESETS, type PeriodValue } from '../list-view/period.ts';
import type { ListQuery } from '../list-view/views.ts';
import { DEFAULT_SORT_DIRECTION, type StoredValueFilters, type StoredValueOrder, type StoredValueSort } from './stored-values.api.ts';

export const STORED_VALUE_STATUSES = ['active', 'expiring', 'expired', 'inactive', 'consumed', 'cancelled', 'refunded'] as const;
export type StoredValueStatusFilter = (typeof STORED_VALUE_STATUSES)[number];
export type KindChoice = 'all' | 'gift_card' | 'credit_note';

export interface StoredValueControls {
  kind: KindChoice;
  status: StoredValueStatusFilter | 'all';
  /** The shop that issued the cards, the customer they are reserved to, the batch they were printed in; '' for any. */
  shop: string;
  customer: string;
  batch: string;
  search: string;
  period: PeriodValue;
  order: StoredValueOrder;
}

export const STORED_VALUE_DEFAULT_PRESET = 'all-time';
/** The issue period is remembered apart from the views. */
export const STORED_VALUE_MEMORY_KEYS = ['period', 'from', 'to'] as const;
const DEFAULT_ORDER: StoredValueOrder = { sort: 'issued_at', dir: DEFAULT_SORT_DIRECTION.issued_at };
const SORTS = Object.keys(DEFAULT_SORT_DIRECTION) as StoredValueSort[];
const ID = /^[A-Za-z0-9_-]{1,100}$/;
const SEARCH_MAX = 80;

/** The query of the controls: only what differs from the defaults. */
export function storedValueQuery(controls: StoredValueControls): ListQuery {
  const query: ListQuery = { ...periodQuery(controls.period, STORED_VALUE_DEFAULT_PRESET) };
  if (controls.kind !== 'all') query.kind = controls.kind;
  if (controls.status !== 'all') query.status = controls.status;
  if (controls.shop) query.shop = controls.shop;
  if (controls.customer) query.customer = controls.customer;
  if (controls.batch) query.batch = controls.batch;
  if (controls.search.trim()) query.q = controls.search.trim();
  if (controls.order.sort !== DEFAULT_ORDER.sort || controls.order.dir !== DEFAULT_ORDER.dir) {
    query.sort = controls.order.sort;
    query.dir = controls.order.dir;
  }
  return query;
}

const oneOf = <T extends string>(values: readonly T[], value: string | undefined, fallback: T): T => (values.includes(value as T) ? (value as T) : fallback);
const idOf = (text: string | undefined) => (text && ID.test(text) ? text : '');

/** The controls an address or a view names; whatever is not understood falls back to its default. */
export function storedValueControlsOf(query: ListQuery, now: Date, timeZone: string): StoredValueControls {
  const sort = oneOf(SORTS, query.sort, DEFAULT_ORDER.sort);
  return {
    kind: oneOf(['all', 'gift_card', 'credit_note'], query.kind, 'all'),
    status: oneOf([...STORED_VALUE_STATUSES, 'all'], query.status, 'all'),
    shop: idOf(query.shop),
    customer: idOf(query.customer),
    batch: idOf(query.batch),
    search: (query.q ?? '').slice(0, SEARCH_MAX),
    period: periodFromQuery(new URLSearchParams(query), { presets: PERIOD_PRESETS, defaultPreset: STORED_VALUE_DEFAULT_PRESET }, now, timeZone),
    order: { sort, dir: query.sort === sort ? oneOf(['asc', 'desc'], query.dir, DEFAULT_SORT_DIRECTION[sort]) : DEFAULT_SORT_DIRECTION[sort] },
  };
}

/** What the service is asked for; the search is the text as debounced. */
export const storedValueFiltersOf = (controls: StoredValueControls, search: string): StoredValueFilters => ({
  kind: controls.kind === 'all' ? null : controls.kind,
  status: controls.status === 'all' ? null : controls.status,
  originId: controls.shop || null,
  customerId: controls.customer || null,
  batchId: controls.batch || null,
  q: search,
  issued: controls.period.preset === 'all-time' ? null : { from: controls.period.from, to: controls.period.to },
});

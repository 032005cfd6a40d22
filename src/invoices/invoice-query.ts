// The invoices screen's controls as its address query (also what a saved view holds), and as the service's list query.
import { DEFAULT_PRESETS, periodBounds, periodFromQuery, periodQuery, type PeriodPreset, type PeriodValue } from '../list-view/period.ts';
import type { ListQuery } from '../list-view/views.ts';
import { INVOICE_LIST_STATUSES, type InvoiceListStatus } from './invoice-record.ts';

export const INVOICE_SORT_FIELDS = ['date', 'amount', 'number', 'status', 'customer'] as const;
export type InvoiceSortField = (typeof INVOICE_SORT_FIELDS)[number];
export interface InvoiceSort {
  field: InvoiceSortField;
  dir: 'asc' | 'desc';
}

export const INVOICE_ORIGINS = ['counter', 'rental'] as const;
export const INVOICE_SOURCES = ['caisse', 'platform'] as const;

export interface InvoiceControls {
  search: string;
  statuses: ReadonlySet<InvoiceListStatus>;
  /** The customer and operator filters; '' for any. */
  customer: string;
  operator: string;
  methods: ReadonlySet<string>;
  origin: (typeof INVOICE_ORIGINS)[number] | '';
  source: (typeof INVOICE_SOURCES)[number] | '';
  period: PeriodValue;
  sort: InvoiceSort;
  page: number;
}

export const INVOICE_DEFAULT_PRESET: PeriodPreset = 'this-month';
export const INVOICE_PRESETS: readonly PeriodPreset[] = [...DEFAULT_PRESETS, 'all-time'];
/** The period is remembered apart from the views. */
export const INVOICE_MEMORY_KEYS = ['period', 'from', 'to'] as const;
/** Every key the screen writes to the address. */
export const INVOICE_QUERY_KEYS = ['q', 'status', 'customer', 'operator', 'method', 'origin', 'source', 'sort', 'period', 'from', 'to', 'page'] as const;
const DEFAULT_SORT: InvoiceSort = { field: 'date', dir: 'desc' };
const ID = /^[A-Za-z0-9_-]{1,100}$/;
const METHOD = /^[a-z0-9_:-]{1,64}$/;
const SEARCH_MAX = 80;

const sortText = (sort: InvoiceSort) => `${sort.field}-${sort.dir}`;
const listOf = (text: string | undefined) => (text ? text.split(',').filter(Boolean) : []);
const oneOf = <T extends string>(values: readonly T[], value: string | undefined): T | '' => (values.includes(value as T) ? (value as T) : '');
const idOf = (text: string | undefined) => (text && ID.test(text) ? text : '');

/** The query of the controls: only what differs from the defaults, statuses in their order, methods sorted. */
export function invoiceQuery(controls: InvoiceControls): ListQuery {
  const query: ListQuery = {};
  if (controls.search.trim()) query.q = controls.search.trim();
  if (controls.statuses.size > 0) query.status = INVOICE_LIST_STATUSES.filter((status) => controls.statuses.has(status)).join(',');
  if (controls.customer) query.customer = controls.customer;
  if (controls.operator) query.operator = controls.operator;
  if (controls.methods.size > 0) query.method = [...controls.methods].sort().join(',');
  if (controls.origin) query.origin = controls.origin;
  if (controls.source) query.source = controls.source;
  if (sortText(controls.sort) !== sortText(DEFAULT_SORT)) query.sort = sortText(controls.sort);
  Object.assign(query, periodQuery(controls.period, INVOICE_DEFAULT_PRESET));
  if (controls.page > 1) query.page = String(controls.page);
  return query;
}

function sortOf(text: string | undefined): InvoiceSort {
  const [field, dir] = (text ?? '').split('-');
  const known = INVOICE_SORT_FIELDS.includes(field as InvoiceSortField) && (dir === 'asc' || dir === 'desc');
  return known ? { field: field as InvoiceSortField, dir } : DEFAULT_SORT;
}

/** The controls an address or a view names; whatever is not understood falls back to its default. */
export function invoiceControlsOf(query: ListQuery, now: Date, timeZone: string): InvoiceControls {
  const page = Number(query.page);
  return {
    search: (query.q ?? '').slice(0, SEARCH_MAX),
    statuses: new Set(INVOICE_LIST_STATUSES.filter((status) => listOf(query.status).includes(status))),
    customer: idOf(query.customer),
    operator: idOf(query.operator),
    methods: new Set(listOf(query.method).filter((method) => METHOD.test(method))),
    origin: oneOf(INVOICE_ORIGINS, query.origin),
    source: oneOf(INVOICE_SOURCES, query.source),
    period: periodFromQuery(new URLSearchParams(query), { presets: INVOICE_PRESETS, defaultPreset: INVOICE_DEFAULT_PRESET }, now, timeZone),
    sort: sortOf(query.sort),
    page: Number.isInteger(page) && page > 1 ? page : 1,
  };
}

/** A column's header pressed: the same column turns the other way, another starts descending; either goes back to the first page. */
export const toggledSort = (current: InvoiceSort, field: InvoiceSortField): InvoiceSort =>
  current.field === field ? { field, dir: current.dir === 'desc' ? 'asc' : 'desc' } : { field, dir: 'desc' };

/** The service's list query of the controls, without its paging. */
export function invoiceSearch(controls: InvoiceControls, timeZone: string): URLSearchParams {
  const search = new URLSearchParams();
  if (controls.search.trim()) search.set('q', controls.search.trim());
  if (controls.statuses.size > 0) search.set('status', INVOICE_LIST_STATUSES.filter((status) => controls.statuses.has(status)).join(','));
  if (controls.customer) search.set('customer', controls.customer);
  if (controls.operator) search.set('operator', controls.operator);
  if (controls.methods.size > 0) search.set('method', [...controls.methods].sort().join(','));
  if (controls.origin) search.set('origin', controls.origin);
  if (controls.source) search.set('source', controls.source);
  const bounds = periodBounds(controls.period, timeZone);
  if (bounds) {
    search.set('from', bounds.from.toISOString());
    search.set('to', bounds.to.toISOString());
  }
  search.set('sort', controls.sort.field);
  search.set('dir', controls.sort.dir);
  return search;
}

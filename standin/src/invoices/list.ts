// The invoice list: the shop's documents filtered, sorted and paged, with the operators and
// customers the filtered documents name. A shop's documents are few enough to be read whole and
// filtered here, each filter reading the record exactly as the till sees it.

import { documentReferencesIn, INVOICE_LIST_STATUSES, INVOICE_SOURCES } from '@tarvo/caisse-core';
import { ApiError } from '../http/errors.ts';

const INVOICE_SORTS = ['date', 'amount', 'number', 'status', 'customer'] as const;
const ORIGINS = ['counter', 'rental'] as const;
const PAGE_LIMIT = 200;
/** The customer facet names at most this many customers. */
const CUSTOMER_FACET_LIMIT = 50;

/** What the list reads of a row, shop invoices and mirrored platform invoices alike. */
export interface ListedInvoice {
  id: string;
  number: string;
  issued_at: string;
  source: (typeof INVOICE_SOURCES)[number];
  list_status: string;
  total_ttc_cents: number;
  doc_type: string;
  sale_id: string | null;
  booking_payment: { journal_entry_id: string } | null;
  customer_id?: string | null;
  customer_snapshot: Record<string, unknown> | null;
  customer_name: string | null;
  operator_user_id?: string | null;
  operator_first_name: string | null;
  operator_last_name: string | null;
  payment_methods?: string[];
}

export interface InvoiceListQuery {
  q: string;
  statuses: string[];
  customer: string | null;
  operator: string | null;
  methods: string[];
  origin: (typeof ORIGINS)[number] | null;
  source: (typeof INVOICE_SOURCES)[number] | null;
  from: string | null;
  to: string | null;
  sort: (typeof INVOICE_SORTS)[number];
  dir: 'asc' | 'desc';
  limit: number;
  offset: number;
}

/** Values given repeated or comma-separated. */
const many = (query: URLSearchParams, name: string) =>
  query
    .getAll(name)
    .flatMap((value) => value.split(','))
    .map((value) => value.trim())
    .filter(Boolean);

function oneOf<T extends string>(query: URLSearchParams, name: string, allowed: readonly T[]): T | null {
  const value = query.get(name);
  if (value === null || value === '') return null;
  if (!(allowed as readonly string[]).includes(value)) throw new ApiError(400, 'INVALID_INVOICE_QUERY', name);
  return value as T;
}

function whole(query: URLSearchParams, name: string, fallback: number, min: number, max: number): number {
  const text = query.get(name);
  if (text === null || text === '') return fallback;
  const value = Number(text);
  if (!Number.isInteger(value) || value < min || value > max) throw new ApiError(400, 'INVALID_INVOICE_QUERY', name);
  return value;
}

function instant(query: URLSearchParams, name: string): string | null {
  const text = query.get(name);
  if (text === null || text === '') return null;
  const parsed = Date.parse(text);
  if (Number.isNaN(parsed)) throw new ApiError(400, 'INVALID_INVOICE_QUERY', name);
  return new Date(parsed).toISOString();
}

export function invoiceListQueryOf(query: URLSearchParams): InvoiceListQuery {
  const statuses = many(query, 'status');
  if (statuses.some((status) => !(INVOICE_LIST_STATUSES as readonly string[]).includes(status))) throw new ApiError(400, 'INVALID_INVOICE_QUERY', 'status');
  return {
    q: (query.get('q') ?? '').trim().slice(0, 200),
    statuses,
    customer: query.get('customer') || null,
    operator: query.get('operator') || null,
    methods: many(query, 'method'),
    origin: oneOf(query, 'origin', ORIGINS),
    source: oneOf(query, 'source', INVOICE_SOURCES),
    from: instant(query, 'from'),
    to: instant(query, 'to'),
    sort: oneOf(query, 'sort', INVOICE_SORTS) ?? 'date',
    dir: oneOf(query, 'dir', ['asc', 'desc'] as const) ?? 'desc',
    limit: whole(query, 'limit', 15, 1, PAGE_LIMIT),
    offset: whole(query, 'offset', 0, 0, 1_000_000),
  };
}

/** The name a row shows: company, else full name, else e-mail; a mirrored row its platform name. */
export function customerNameOf(row: Pick<ListedInvoice, 'customer_snapshot' | 'customer_name'>): string {
  const snapshot = row.customer_snapshot ?? {};
  return [snapshot.company_name, snapshot.full_name, snapshot.email, row.customer_name].find((name): name is string => typeof name === 'string' && name !== '') ?? '';
}

const digits = (text: string) => text.replace(/\D/g, '');

function matchesSearch(row: ListedInvoice, q: string): boolean {
  if (!q) return true;
  const lower = q.toLowerCase();
  const snapshot = row.customer_snapshot ?? {};
  const texts = [row.number, customerNameOf(row), snapshot.full_name, snapshot.company_name, snapshot.email].filter((text): text is string => typeof text === 'string');
  if (texts.some((text) => text.toLowerCase().includes(lower))) return true;
  const phone = typeof snapshot.phone === 'string' ? digits(snapshot.phone) : '';
  return digits(q).length >= 4 && phone.includes(digits(q));
}

type Filter = (row: ListedInvoice) => boolean;

function filtersOf(query: InvoiceListQuery) {
  return {
    search: ((row) => matchesSearch(row, query.q)) as Filter,
    status: ((row) => query.statuses.length === 0 || query.statuses.includes(row.list_status)) as Filter,
    customer: ((row) => query.customer === null || row.customer_id === query.customer) as Filter,
    operator: ((row) => query.operator === null || row.operator_user_id === query.operator) as Filter,
    method: ((row) => query.methods.length === 0 || (row.payment_methods ?? []).some((method) => query.methods.includes(method))) as Filter,
    origin: ((row) => query.origin === null || (query.origin === 'counter' ? row.sale_id !== null : row.sale_id === null)) as Filter,
    source: ((row) => query.source === null || row.source === query.source) as Filter,
    period: ((row) => (query.from === null || row.issued_at >= query.from) && (query.to === null || row.issued_at < query.to)) as Filter,
  };
}

const SORT_KEYS: Record<(typeof INVOICE_SORTS)[number], (row: ListedInvoice) => string | number> = {
  date: (row) => row.issued_at,
  amount: (row) => (row.doc_type === 'credit_note' ? -row.total_ttc_cents : row.total_ttc_cents),
  number: (row) => row.number,
  status: (row) => row.list_status,
  customer: (row) => customerNameOf(row).toLocaleLowerCase('fr'),
};

function compare(a: string | number, b: string | number): number {
  if (typeof a === 'number' && typeof b === 'number') return a - b;
  return String(a).localeCompare(String(b), 'fr');
}

/** The page of documents the query asks for, among `rows` (the shop's, shop invoices and mirrored ones). */
export function invoiceListOf<Row extends ListedInvoice>(rows: readonly Row[], query: InvoiceListQuery, isTrainingShop: boolean) {
  // A training document's number outside training names nothing of the real shop.
  if (!isTrainingShop && documentReferencesIn(query.q).some((reference) => reference.training)) return { rows: [] as Row[], total: 0, facets: { operators: [], customers: [], customers_truncated: false } };
  const filters = filtersOf(query);
  const passing = (except: keyof typeof filters | null) => rows.filter((row) => Object.entries(filters).every(([name, keep]) => name === except || keep(row)));

  const matched = passing(null);
  const key = SORT_KEYS[query.sort];
  const sign = query.dir === 'asc' ? 1 : -1;
  const sorted = [...matched].sort((a, b) => sign * (compare(key(a), key(b)) || compare(a.issued_at, b.issued_at) || compare(a.number, b.number)));

  // Each facet offers what the other filters leave, so that choosing one value still shows the others.
  const operators = new Map<string, { id: string; first_name: string | null; last_name: string | null }>();
  for (const row of passing('operator')) if (row.operator_user_id) operators.set(row.operator_user_id, { id: row.operator_user_id, first_name: row.operator_first_name, last_name: row.operator_last_name });
  const customers = new Map<string, { id: string; name: string }>();
  for (const row of passing('customer')) if (row.customer_id) customers.set(row.customer_id, { id: row.customer_id, name: customerNameOf(row) });
  const byName = (a: { name: string }, b: { name: string }) => a.name.localeCompare(b.name, 'fr');

  return {
    rows: sorted.slice(query.offset, query.offset + query.limit),
    total: matched.length,
    facets: {
      operators: [...operators.values()].sort((a, b) => `${a.first_name} ${a.last_name}`.localeCompare(`${b.first_name} ${b.last_name}`, 'fr')),
      customers: [...customers.values()].sort(byName).slice(0, CUSTOMER_FACET_LIMIT),
      customers_truncated: customers.size > CUSTOMER_FACET_LIMIT,
    },
  };
}


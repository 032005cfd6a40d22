import { useInfiniteQuery, useQuery, type QueryClient } from '@tanstack/react-query';
import { pathPart } from '../catalogue/products.api.ts';
import { kindsCover } from '../services/invalidation.ts';
import { queryKey } from '../services/query-keys.ts';
import { callService } from '../services/remote-call.ts';
import { useSession } from '../services/session.service.ts';
import { exportedFile } from '../stock/stock.api.ts';
import type { StoredValueRecord } from '../till/payment/stored-value/stored-value-rules.ts';

export interface ListedStoredValue extends StoredValueRecord {
  readonly code: string;
  readonly initial_amount_cents: number;
  readonly issued_at: string;
}

export type StoredValueSort = 'issued_at' | 'expires_at' | 'initial_amount_cents' | 'balance_cents';

/** Each column sorts first in the direction it is most often read in: newest, soonest to end, largest. */
export const DEFAULT_SORT_DIRECTION: Readonly<Record<StoredValueSort, 'asc' | 'desc'>> = {
  issued_at: 'desc',
  expires_at: 'asc',
  initial_amount_cents: 'desc',
  balance_cents: 'desc',
};

export interface StoredValueFilters {
  readonly kind: 'credit_note' | 'gift_card' | null;
  readonly status: StoredValueRecord['status'] | null;
  readonly originId: string | null;
  readonly customerId: string | null;
  readonly batchId: string | null;
  readonly q: string;
  /** The days the cards were issued between; null for all time. */
  readonly issued: { readonly from: string; readonly to: string } | null;
}

export interface StoredValueOrder {
  readonly sort: StoredValueSort;
  readonly dir: 'asc' | 'desc';
}

export function filterSearch(filters: StoredValueFilters, extra: Record<string, string> = {}): string {
  const search = new URLSearchParams();
  if (filters.kind) search.set('kind', filters.kind);
  if (filters.status) search.set('status', filters.status);
  if (filters.originId) search.set('origin_establishment_id', filters.originId);
  if (filters.customerId) search.set('customer_id', filters.customerId);
  if (filters.batchId) search.set('batch_id', filters.batchId);
  if (filters.q.trim()) search.set('q', filters.q.trim().slice(0, 80));
  if (filters.issued) {
    search.set('issued_from', filters.issued.from);
    search.set('issued_to', filters.issued.to);
  }
  for (const [key, value] of Object.entries(extra)) search.set(key, value);
  const text = search.toString();
  return text ? `?${text}` : '';
}

/** How many filters narrow the list. */
export const activeFilterCount = (filters: StoredValueFilters) =>
  [filters.kind, filters.status, filters.originId, filters.customerId, filters.batchId, filters.q.trim() || null, filters.issued].filter((value) => value !== null).length;

interface Page {
  readonly items: readonly ListedStoredValue[];
  readonly next_cursor: string | null;
}

/** After a change made here: the stored-value lists and the customers' holdings, as the service's change event would. */
export const refreshStoredValues = (client: QueryClient, token: string | null) =>
  client.invalidateQueries({ predicate: (query) => token !== null && kindsCover(['stored_value.changed'], token, query.queryKey) });

export function useStoredValues(filters: StoredValueFilters, order: StoredValueOrder) {
  const { token } = useSession();
  return useInfiniteQuery({
    queryKey: queryKey('storedValues', token, filters, order),
    enabled: token !== null,
    initialPageParam: null as string | null,
    queryFn: ({ pageParam }) => callService<Page>(`/stored-value${filterSearch(filters, { sort: order.sort, dir: order.dir, ...(pageParam ? { cursor: pageParam } : {}) })}`),
    getNextPageParam: (page) => page.next_cursor,
  });
}

export interface StoredValueSummary {
  readonly count: number;
  readonly active_count: number;
  readonly outstanding_cents: number;
  readonly issued_cents: number;
}

export function useStoredValueSummary(filters: StoredValueFilters) {
  const { token } = useSession();
  const { status: _status, ...withoutStatus } = filters;
  return useQuery({
    queryKey: queryKey('storedValueSummary', token, withoutStatus),
    enabled: token !== null,
    queryFn: () => callService<StoredValueSummary>(`/stored-value/summary${filterSearch({ ...withoutStatus, status: null })}`),
  });
}

export const storedValuesCsv = (filters: StoredValueFilters, order: StoredValueOrder) =>
  exportedFile(`/stored-value/export${filterSearch(filters, { sort: order.sort, dir: order.dir })}`, 'avoirs-cartes.csv');

/** The card as a PDF to hand over; its code travels in the body, never in the address. */
export const storedValueCardPdf = (code: string) =>
  exportedFile('/stored-value/card-pdf', 'carte-cadeau.pdf', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ code }) });

export const previewStoredValueCardEmail = (id: string, message: string) =>
  callService<{ subject: string; html: string }>(`/stored-value/${pathPart(id)}/email/preview`, { body: { message } });

export const emailStoredValueCard = (id: string, recipient: string, message: string) =>
  callService<{ id: string; status: string }>(`/stored-value/${pathPart(id)}/email`, { body: { recipient, message } });

export interface StoredValueBatch {
  readonly id: string;
  readonly label: string;
  readonly quantity: number;
  readonly fixed_amount_cents: number | null;
  readonly created_at: string;
}

export const listBatches = () => callService<StoredValueBatch[]>('/stored-value/batches');

export const createBatch = (body: { label: string; quantity: number; fixed_amount_cents: number | null }) => callService<StoredValueBatch>('/stored-value/batches', { body });

/** A batch's sheet: every face then every back, or face and back in turn for printing both sides. */
export const batchPdf = (id: string, interleave: boolean) =>
  exportedFile(`/stored-value/batches/${pathPart(id)}/pdf${interleave ? '?interleave=true' : ''}`, 'cartes-cadeaux.pdf');

export const revealStoredValue = (id: string) => callService<{ code: string }>(`/stored-value/${pathPart(id)}/reveal`, { body: {} });

export const extendStoredValue = (id: string, expiresOn: string, reason: string) =>
  callService<ListedStoredValue>(`/stored-value/${pathPart(id)}/extend`, { body: { expires_on: expiresOn, reason } });

export const cancelStoredValue = (id: string, reason: string) => callService<ListedStoredValue>(`/stored-value/${pathPart(id)}/cancel`, { body: { reason } });

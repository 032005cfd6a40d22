import { useQuery, useQueryClient, type QueryClient } from '@tanstack/react-query';
import type { MovementDirection, StockMovementInput } from '@tarvo/caisse-core';
import { pathPart } from '../catalogue/products.api.ts';
import { apiFetch, apiUrl } from '../services/api.ts';
import { queryKey, type StockJournalFilter } from '../services/query-keys.ts';
import { callService, ServiceAnswerError } from '../services/remote-call.ts';
import { currentToken } from '../services/stored-identity.ts';
import { useSession } from '../services/session.service.ts';
import type { RentalBookingsReply } from './adjust.logic.ts';

export interface StockMovement {
  id: string;
  product_id: string;
  product_name: string;
  variant_id: string | null;
  variant_label: string | null;
  quantity_delta: number;
  direction: MovementDirection;
  reason: string;
  source: string;
  stock_before: number | null;
  stock_after: number;
  opened_tracking: boolean;
  comment: string | null;
  unit_cost_cents: number | null;
  given_unit_value_ttc_cents: number | null;
  best_before: string | null;
  operator_name: string | null;
  reverses_id: string | null;
  reversed_by_id: string | null;
  created_at: string;
  value_cents: number;
  document_expected: boolean;
  documents_count: number;
  pending_document: boolean;
  can_reverse: boolean;
  can_reverse_tracked_units: boolean;
}

export interface ImpactedRecords {
  impacted_quotes: { quote_id: string; number: string; quantity: number }[];
  impacted_repairs: { work_order_id: string; number: string; quantity: number }[];
}

export interface StockDocument {
  id: string;
  file_name: string;
  content_type: string;
  size_bytes: number;
  created_at: string;
}

export interface DatedLot {
  date: string;
  count: number;
}

export interface JournalPage {
  items: StockMovement[];
  total: number;
  limit: number;
  offset: number;
}

/** The journal's query string: only the filters that are set. */
export function journalSearch(filter: StockJournalFilter): string {
  const query = new URLSearchParams();
  const put = (name: string, value: string | number | null) => {
    if (value !== null && value !== '') query.set(name, String(value));
  };
  put('from', filter.from === null ? null : new Date(filter.from).toISOString());
  put('to', filter.to === null ? null : new Date(filter.to).toISOString());
  put('limit', filter.limit);
  put('offset', filter.offset || null);
  put('direction', filter.direction);
  put('reasons', filter.reasons);
  put('sources', filter.sources);
  put('product_id', filter.productId);
  put('operator_user_id', filter.operatorUserId);
  put('terminal_id', filter.terminalId);
  put('q', filter.search);
  if (filter.pendingDocument) query.set('pending_document', 'true');
  put('sort', filter.sort);
  put('dir', filter.dir);
  return query.toString();
}

export const recordMovement = (input: StockMovementInput) =>
  callService<StockMovement & ImpactedRecords>('/stock-movements', { method: 'POST', body: input });

export const reverseMovement = (id: string, comment: string | null) =>
  callService<StockMovement>(`/stock-movements/${pathPart(id)}/reverse`, { method: 'POST', body: { comment } });

export const fetchRentalBookings = (productId: string) =>
  callService<RentalBookingsReply>(`/products/${pathPart(productId)}/rental-bookings`);

export const detachDocument = (id: string) => callService<StockDocument>(`/stock-documents/${pathPart(id)}/detach`, { method: 'PATCH' });

async function authorised(path: string, init: RequestInit = {}): Promise<Response> {
  const headers = new Headers(init.headers);
  const token = currentToken();
  if (token) headers.set('Authorization', `Bearer ${token}`);
  const response = await apiFetch(apiUrl(path), { ...init, headers });
  if (!response.ok) {
    const text = await response.text().catch(() => '');
    let message = `HTTP ${response.status}`;
    try {
      message = (JSON.parse(text) as { message?: string }).message ?? message;
    } catch {
      // Not JSON: the status stands for the message.
    }
    throw new ServiceAnswerError(response.status, message, {});
  }
  return response;
}

export async function uploadMovementDocument(movementId: string, file: File): Promise<StockDocument> {
  const form = new FormData();
  form.append('file', file, file.name);
  const response = await authorised(`/stock-documents/movements/${pathPart(movementId)}`, { method: 'POST', body: form });
  return (await response.json()) as StockDocument;
}

/** A document's bytes, fetched with the session so they never sit behind a bare link. */
export async function documentBlob(documentId: string): Promise<Blob> {
  const { url } = await callService<{ url: string }>(`/stock-documents/${pathPart(documentId)}/url`);
  return (await authorised(url)).blob();
}

export async function journalCsv(filter: StockJournalFilter): Promise<{ name: string; blob: Blob }> {
  const response = await authorised(`/stock-movements/export.csv?${journalSearch({ ...filter, limit: null, offset: 0 })}`);
  const named = /filename="?([^";]+)"?/.exec(response.headers.get('content-disposition') ?? '')?.[1];
  return { name: named ?? 'mouvements-stock.csv', blob: await response.blob() };
}

export function useStockJournal(filter: StockJournalFilter) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('stockJournal', token, filter),
    enabled: token !== null,
    queryFn: () => callService<JournalPage>(`/stock-movements?${journalSearch(filter)}`),
    placeholderData: (previous) => previous,
  });
}

export function useStockMovement(id: string | null) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('stockMovement', token, id),
    enabled: token !== null && id !== null,
    queryFn: () => callService<StockMovement>(`/stock-movements/${pathPart(id!)}`),
  });
}

export function useMovementDocuments(id: string | null) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('stockMovementDocuments', token, id),
    enabled: token !== null && id !== null,
    queryFn: () => callService<StockDocument[]>(`/stock-documents/movements/${pathPart(id!)}`),
  });
}

export function useDatedLots(productId: string | null, variantId: string | null, enabled: boolean) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('datedLots', token, productId, variantId),
    enabled: token !== null && productId !== null && enabled,
    queryFn: () =>
      callService<DatedLot[]>(`/stock-movements/dated-lots?${new URLSearchParams({ product_id: productId!, ...(variantId ? { variant_id: variantId } : {}) })}`),
  });
}

/** After a movement: the catalogue, the journal and the records that show stock are stale. */
export function refreshAfterMovement(client: QueryClient): Promise<unknown> {
  return Promise.all(
    ['products', 'product-detail', 'product-search', 'stock-journal', 'stock-summary', 'dated-lots', 'record-related'].map((family) =>
      client.invalidateQueries({ queryKey: [family] }),
    ),
  );
}

export const useRefreshAfterMovement = () => {
  const client = useQueryClient();
  return () => refreshAfterMovement(client);
};


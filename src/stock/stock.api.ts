import { useQuery, useQueryClient, type QueryClient } from '@tanstack/react-query';
import type { DatedLot, ImpactedRecords, StockDocumentRecord, StockMovementInput, StockMovementRecord } from '@tarvo/caisse-core';
import { pathPart } from '../catalogue/products.api.ts';
import { apiFetch, apiUrl } from '../services/api.ts';
import { queryKey, type StockJournalFilter } from '../services/query-keys.ts';
import { useRecordQuery } from '../services/record-query.ts';
import { callService, ServiceAnswerError } from '../services/remote-call.ts';
import { currentToken } from '../services/stored-identity.ts';
import { useSession } from '../services/session.service.ts';
import type { RentalBookingsReply } from './adjust.logic.ts';

export interface JournalPage {
  items: StockMovementRecord[];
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
  callService<StockMovementRecord & ImpactedRecords>('/stock-movements', { method: 'POST', body: input });

export const reverseMovement = (id: string, comment: string | null) =>
  callService<StockMovementRecord>(`/stock-movements/${pathPart(id)}/reverse`, { method: 'POST', body: { comment } });

export const fetchRentalBookings = (productId: string) =>
  callService<RentalBookingsReply>(`/products/${pathPart(productId)}/rental-bookings`);

export const detachDocument = (id: string) => callService<StockDocumentRecord>(`/stock-documents/${pathPart(id)}/detach`, { method: 'PATCH' });

async function authorised(path: string, init: RequestInit = {}): Promise<Response> {
  const headers = new Headers(init.headers);
  const token = currentToken();
  if (token) headers.set('Authorization', `Bearer ${token}`);
  const response = await apiFetch(apiUrl(path), { ...init, headers });
  if (!response.ok) {
    const text = await response.text().catch(() => '');
    let body: Record<string, unknown> = {};
    try {
      body = JSON.parse(text) as Record<string, unknown>;
    } catch {
      // Not JSON: the status stands for the message.
    }
    throw new ServiceAnswerError(response.status, typeof body.message === 'string' ? body.message : `HTTP ${response.status}`, body);
  }
  return response;
}

export async function uploadMovementDocument(movementId: string, file: File): Promise<StockDocumentRecord> {
  const form = new FormData();
  form.append('file', file, file.name);
  const response = await authorised(`/stock-documents/movements/${pathPart(movementId)}`, { method: 'POST', body: form });
  return (await response.json()) as StockDocumentRecord;
}

/** The bytes at a service address, fetched with the session so they never sit behind a bare link. */
export const serviceBlob = async (path: string): Promise<Blob> => (await authorised(path)).blob();

export async function documentBlob(documentId: string): Promise<Blob> {
  const { url } = await callService<{ url: string }>(`/stock-documents/${pathPart(documentId)}/url`);
  return serviceBlob(url);
}

/** An export of the service, named as its reply names it, else by the name it is known by. */
export async function exportedFile(path: string, fallbackName: string, init: RequestInit = {}): Promise<{ name: string; blob: Blob }> {
  const response = await authorised(path, init);
  const named = /filename="?([^";]+)"?/.exec(response.headers.get('content-disposition') ?? '')?.[1];
  return { name: named ?? fallbackName, blob: await response.blob() };
}

export const journalCsv = (filter: StockJournalFilter) =>
  exportedFile(`/stock-movements/export.csv?${journalSearch({ ...filter, limit: null, offset: 0 })}`, 'mouvements-stock.csv');

export function useStockJournal(filter: StockJournalFilter) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('stockJournal', token, filter),
    enabled: token !== null,
    queryFn: () => callService<JournalPage>(`/stock-movements?${journalSearch(filter)}`),
    placeholderData: (previous) => previous,
  });
}

export const useStockMovement = (id: string | null) => useRecordQuery<StockMovementRecord>('stockMovement', id, (known) => `/stock-movements/${pathPart(known)}`);

export const useMovementDocuments = (id: string | null) =>
  useRecordQuery<StockDocumentRecord[]>('stockMovementDocuments', id, (known) => `/stock-documents/movements/${pathPart(known)}`);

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


export interface StockSummary {
  movements: number;
  in_quantity: number;
  out_quantity: number;
  in_value_cents: number;
  out_value_cents: number;
  by_reason: { reason: string; direction: 'in' | 'out'; movements: number; quantity: number; value_cents: number }[];
}

export function useStockSummary(period: { from: Date; to: Date } | null) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('stockSummary', token, period?.from.getTime() ?? null, period?.to.getTime() ?? null),
    enabled: token !== null && period !== null,
    queryFn: () => callService<StockSummary>(`/stock-movements/summary?${new URLSearchParams({ from: period!.from.toISOString(), to: period!.to.toISOString() })}`),
  });
}

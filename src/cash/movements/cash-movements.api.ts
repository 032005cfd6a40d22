import { useQuery } from '@tanstack/react-query';
import type { CashMovementInput, CashMovementRecord, CashMovementRegularisation, StockDocumentRecord } from '@tarvo/caisse-core';
import { pathPart } from '../../catalogue/products.api.ts';
import { queryKey } from '../../services/query-keys.ts';
import { useRecordQuery } from '../../services/record-query.ts';
import { callService } from '../../services/remote-call.ts';
import { useSession } from '../../services/session.service.ts';
import { shopTimeZone } from '../../money';
import { documentBlob, exportedFile } from '../../stock/stock.api.ts';
import { movementSearch, type MovementFilters } from './movement-filters.ts';

// The newest movements the screen shows; the export covers the whole filtered list.
const LIST_LIMIT = 500;

export function useCashMovements(filters: MovementFilters) {
  const { token } = useSession();
  const search = movementSearch(filters, shopTimeZone(), LIST_LIMIT);
  return useQuery({
    queryKey: queryKey('cashMovements', token, search),
    enabled: token !== null,
    queryFn: () => callService<CashMovementRecord[]>(`/cash-movements?${search}`),
    placeholderData: (previous) => previous,
  });
}

export const useCashMovement = (id: string | null) => useRecordQuery<CashMovementRecord>('cashMovement', id, (known) => `/cash-movements/${pathPart(known)}`);

export const useCashMovementDocuments = (id: string | null) =>
  useRecordQuery<StockDocumentRecord[]>('cashMovement', id, (known) => `/stock-documents/cash-movements/${pathPart(known)}`, 'documents');

export const recordCashMovement = (body: CashMovementInput) => callService<CashMovementRecord>('/cash-movements', { body });

export const cancelCashMovement = (id: string) => callService<CashMovementRecord>(`/cash-movements/${pathPart(id)}/reverse`, { body: {} });

export function attachCashMovementDocument(id: string, file: File) {
  const form = new FormData();
  form.append('file', file, file.name);
  return callService<StockDocumentRecord>(`/stock-documents/cash-movements/${pathPart(id)}`, { body: form });
}

export const cashMovementDocument = documentBlob;

export const cashMovementsCsv = (filters: MovementFilters) =>
  exportedFile(`/cash-movements/export.csv?${movementSearch(filters, shopTimeZone(), null)}`, 'mouvements-caisse.csv');

export const regulariseCashMovement = (id: string, body: CashMovementRegularisation) =>
  callService<CashMovementRecord>(`/cash-movements/${pathPart(id)}/regularisations`, { body });

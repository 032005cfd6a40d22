import { useQuery } from '@tanstack/react-query';
import type { ChequeDepositBody, ChequeDepositRecord, ChequeRejectionReason, ChequeStatus, ListedCheque, StockDocumentRecord } from '@tarvo/caisse-core';
import { pathPart } from '../../catalogue/products.api.ts';
import { queryKey } from '../../services/query-keys.ts';
import { callService } from '../../services/remote-call.ts';
import { useSession } from '../../services/session.service.ts';
import { periodBounds, type PeriodValue } from '../../list-view/period.ts';
import { shopTimeZone } from '../../money';
import { exportedFile } from '../../stock/stock.api.ts';

export interface ChequeFilters {
  readonly status: ChequeStatus | null;
  /** When the cheques were taken; all time sends no bounds. */
  readonly period: PeriodValue;
}

/** The list's query; the cheques to deposit of all time read `status=to_deposit`, as the end of the day asks. */
export function chequeSearch(filters: ChequeFilters, timeZone: string): string {
  const query = new URLSearchParams();
  if (filters.status) query.set('status', filters.status);
  const bounds = periodBounds(filters.period, timeZone);
  if (bounds) {
    query.set('from', bounds.from.toISOString());
    query.set('to', bounds.to.toISOString());
  }
  return query.toString();
}

export function useCheques(filters: ChequeFilters) {
  const { token } = useSession();
  const search = chequeSearch(filters, shopTimeZone());
  return useQuery({
    queryKey: queryKey('cheques', token, search),
    enabled: token !== null,
    queryFn: () => callService<ListedCheque[]>(`/cheques?${search}`),
    placeholderData: (previous) => previous,
  });
}

export function useChequeDeposits() {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('chequeDeposits', token),
    enabled: token !== null,
    queryFn: () => callService<ChequeDepositRecord[]>('/cheques/deposits'),
  });
}

export function useCheque(id: string) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('cheque', token, id),
    enabled: token !== null,
    retry: false,
    queryFn: () => callService<ListedCheque>(`/cheques/${pathPart(id)}`),
  });
}

/** A slip with the cheques it took to the bank. */
export interface ChequeDepositDetail extends ChequeDepositRecord {
  cheques: ListedCheque[];
}

export function useChequeDeposit(id: string) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('chequeDeposits', token, id),
    enabled: token !== null,
    retry: false,
    queryFn: () => callService<ChequeDepositDetail>(`/cheques/deposits/${pathPart(id)}`),
  });
}

export function useDepositSlips(id: string) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('chequeDepositDocuments', token, id),
    enabled: token !== null,
    queryFn: () => callService<StockDocumentRecord[]>(`/stock-documents/cheque-deposits/${pathPart(id)}`),
  });
}

export const depositCheques = (body: ChequeDepositBody) => callService<ChequeDepositRecord>('/cheques/deposits', { body });

export const reverseChequeDeposit = (id: string) => callService<ChequeDepositRecord>(`/cheques/deposits/${pathPart(id)}/reverse`, { body: {} });

export function attachDepositSlip(id: string, file: File) {
  const form = new FormData();
  form.append('file', file, file.name);
  return callService<StockDocumentRecord>(`/stock-documents/cheque-deposits/${pathPart(id)}`, { body: form });
}

export const chequesCsv = (filters: ChequeFilters) => exportedFile(`/cheques/export.csv?${chequeSearch(filters, shopTimeZone())}`, 'cheques.csv');

export interface ChequeEdits {
  number: string;
  drawee_bank: string;
  drawer_name: string;
  depositable_from: string;
  note: string;
}

export const saveCheque = (id: string, edits: ChequeEdits) => callService<ListedCheque>(`/cheques/${pathPart(id)}`, { method: 'PATCH', body: edits });

export const rejectCheque = (id: string, body: { reason: ChequeRejectionReason; rejected_on: string; note?: string; fee_cents: number }) =>
  callService<ListedCheque>(`/cheques/${pathPart(id)}/reject`, { body });

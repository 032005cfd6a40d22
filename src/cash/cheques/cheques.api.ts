import { useQuery } from '@tanstack/react-query';
import type { ChequeDepositBody, ChequeDepositRecord, ChequeRejectionReason, ChequeStatus, ListedCheque, StockDocumentRecord } from '@tarvo/caisse-core';
import { pathPart } from '../../catalogue/products.api.ts';
import { queryKey } from '../../services/query-keys.ts';
import { callService } from '../../services/remote-call.ts';
import { useSession } from '../../services/session.service.ts';
import { exportedFile } from '../../stock/stock.api.ts';

const searchOf = (status: ChequeStatus | null) => (status ? `?${new URLSearchParams({ status })}` : '');

export function useCheques(status: ChequeStatus | null, enabled = true) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('cheques', token, status),
    enabled: token !== null && enabled,
    queryFn: () => callService<ListedCheque[]>(`/cheques${searchOf(status)}`),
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

export const depositCheques = (body: ChequeDepositBody) => callService<ChequeDepositRecord>('/cheques/deposits', { body });

export const reverseChequeDeposit = (id: string) => callService<ChequeDepositRecord>(`/cheques/deposits/${pathPart(id)}/reverse`, { body: {} });

export function attachDepositSlip(id: string, file: File) {
  const form = new FormData();
  form.append('file', file, file.name);
  return callService<StockDocumentRecord>(`/stock-documents/cheque-deposits/${pathPart(id)}`, { body: form });
}

export const chequesCsv = (status: ChequeStatus | null) => exportedFile(`/cheques/export.csv${searchOf(status)}`, 'cheques.csv');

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

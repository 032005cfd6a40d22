import { useQuery } from '@tanstack/react-query';
import type { ChequeDepositBody, ChequeRecord, ChequeStatus, DepositBlock, StockDocumentRecord } from '@tarvo/caisse-core';
import { pathPart } from '../../catalogue/products.api.ts';
import { queryKey } from '../../services/query-keys.ts';
import { callService } from '../../services/remote-call.ts';
import { useSession } from '../../services/session.service.ts';
import { exportedFile } from '../../stock/stock.api.ts';

/** A cheque as the service lists it: its status and what keeps it out of a deposit, both on the shop's day. */
export interface ListedCheque extends ChequeRecord {
  status: ChequeStatus;
  deposit_block: DepositBlock | null;
}

export interface ChequeDeposit {
  id: string;
  deposited_on: string;
  note: string | null;
  total_cents: number;
  cheque_count: number;
  reversed_at: string | null;
  created_at: string;
}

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

export function useChequeDeposits(enabled = true) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('chequeDeposits', token),
    enabled: token !== null && enabled,
    queryFn: () => callService<ChequeDeposit[]>('/cheques/deposits'),
  });
}

export const depositCheques = (body: ChequeDepositBody) => callService<ChequeDeposit>('/cheques/deposits', { body });

export const reverseChequeDeposit = (id: string) => callService<ChequeDeposit>(`/cheques/deposits/${pathPart(id)}/reverse`, { body: {} });

export function attachDepositSlip(id: string, file: File) {
  const form = new FormData();
  form.append('file', file, file.name);
  return callService<StockDocumentRecord>(`/stock-documents/cheque-deposits/${pathPart(id)}`, { body: form });
}

export const chequesCsv = (status: ChequeStatus | null) => exportedFile(`/cheques/export.csv${searchOf(status)}`, 'cheques.csv');

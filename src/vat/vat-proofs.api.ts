import { useQuery } from '@tanstack/react-query';
import { pathPart } from '../catalogue/products.api.ts';
import { queryKey } from '../services/query-keys.ts';
import { callService } from '../services/remote-call.ts';
import { useSession } from '../services/session.service.ts';
import { exportedFile, serviceBlob } from '../stock/stock.api.ts';

export const VAT_PROOF_STATUSES = ['awaiting', 'proven', 'regularised'] as const;
export type VatProofStatus = (typeof VAT_PROOF_STATUSES)[number];
export type VatProofFilter = VatProofStatus | 'overdue';

export interface VatProof {
  id: string;
  sale_id: string;
  receipt_number: string;
  sold_at: string;
  amount_ht_cents: number;
  collected_cents: number;
  by_rate: { vat_rate: number; collected_cents: number; vat_cents: number }[];
  status: VatProofStatus;
  overdue: boolean;
  deadline_at: string;
  proven_at: string | null;
  regularised_at: string | null;
  has_document: boolean;
  outstanding_vat_cents: number;
}

export interface VatProofList {
  items: VatProof[];
  counts: { overdue: number; awaiting: number; proven: number; regularised: number };
}

const listPath = (filter: VatProofFilter | null) => `/vat-proofs${filter ? `?${new URLSearchParams({ status: filter })}` : ''}`;

export function useVatProofs(filter: VatProofFilter | null) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('vatProofs', token, filter),
    enabled: token !== null,
    queryFn: () => callService<VatProofList>(listPath(filter)),
    placeholderData: (previous) => previous,
  });
}

export function proveVatProof(id: string, file: File) {
  const form = new FormData();
  form.append('file', file, file.name);
  return callService<VatProof>(`/vat-proofs/${pathPart(id)}/prove`, { body: form });
}

export async function vatProofDocument(id: string): Promise<Blob> {
  const { url } = await callService<{ url: string }>(`/vat-proofs/${pathPart(id)}/document`);
  return serviceBlob(url);
}

export const regulariseVatProof = (id: string) => callService<VatProof & { correction_entry_id: string }>(`/vat-proofs/${pathPart(id)}/regularise`, { body: {} });

export const vatRecapCsv = (from: string, to: string) =>
  exportedFile(`/vat-exports/recap?${new URLSearchParams({ from, to, format: 'csv' })}`, 'etat-recapitulatif.csv');

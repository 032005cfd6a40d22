import { useQuery } from '@tanstack/react-query';
import type { JournalEntry } from '@tarvo/caisse-core';
import { pathPart } from '../../catalogue/products.api.ts';
import { queryKey } from '../../services/query-keys.ts';
import { callService, ServiceAnswerError } from '../../services/remote-call.ts';
import { useSession } from '../../services/session.service.ts';

export interface SaleUnit {
  id: string;
  tracked_item_id: string;
  identifier: string;
  returned: boolean;
  traded_in: boolean;
}

export interface IssuedStoredValue {
  stored_value_id: string;
  kind: 'gift_card' | 'credit_note';
  code_last4: string;
  amount_cents: number;
}

export interface SaleRecordLine {
  id?: string;
  product_id: string;
  variant_id?: string | null;
  product_name: string;
  variant_label?: string | null;
  custom_label?: string | null;
  quantity: number;
  unit_ttc_cents: number;
  line_ttc_cents: number;
  line_discount_cents?: number;
  condition?: string | null;
  price_rule_label?: string | null;
  list_unit_ttc_cents?: number | null;
  reference_unit_ttc_cents?: number | null;
  returned_quantity?: number;
  sale_pack_id?: string | null;
  units?: SaleUnit[];
  issued_stored_values?: IssuedStoredValue[];
}

export interface SaleRecordPack {
  id: string;
  name: string;
  quantity: number;
  total_ttc_cents: number;
}

export interface SaleRecordPayment {
  method: string;
  amount_cents: number;
  payment_scheme?: string | null;
  received_cents?: number | null;
  cheque_id?: string | null;
  stored_value?: { id: string; kind: 'gift_card' | 'credit_note'; code_last4: string } | null;
}

export interface SaleInvoice {
  id: string;
  number: string;
  pdf_status: string;
  pdf_url: string | null;
  note_snapshot: string | null;
  outdated_reasons: string[];
}

export interface VatBucket {
  vat_rate: number;
  ht_cents: number;
  vat_cents: number;
  ttc_cents: number;
  margin?: boolean;
}

/** The live sale as the service keeps it, with what the drawer shows beside the sealed entry. */
export interface SaleRecord {
  id: string;
  establishment_id: string;
  establishment_name?: string | null;
  occurred_at: string;
  receipt_number: string;
  total_ttc_cents: number;
  total_ht_cents?: number;
  total_vat_cents?: number;
  by_rate?: VatBucket[];
  lines: SaleRecordLine[];
  packs: SaleRecordPack[];
  payments: SaleRecordPayment[];
  adjustments?: unknown[];
  invoice: SaleInvoice | null;
  note: string | null;
  note_is_public: boolean;
  cash_session_id?: string | null;
  cash_session_open?: boolean;
  /** The daily closure that counted the sale, once one did. */
  sale_closure?: { period_type: string; closure_number: number } | null;
  keyed_card_refund?: { refundable_cents: number; paid_cents: number; refunded_cents: number } | null;
  vat_treatment?: { treatment: string; proof_id: string | null; proof_status: string | null } | null;
  trade_ins?: { id: string; attestation_url?: string | null }[];
  settles_booking?: { booking_id: string; reference?: string | null } | null;
  customer_id?: string | null;
  customer_name?: string | null;
  restock?: { applies: boolean; pending: { refund_entry_id: string; units: number }[]; refunded_units?: number } | null;
}

/** While an invoice's file is being made, the sale is asked again this often. */
export const PENDING_PDF_REFRESH_MS = 3000;

export function useSaleRecord(saleId: string | null, enabled = true) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('saleDetail', token, saleId),
    enabled: token !== null && saleId !== null && enabled,
    queryFn: () => callService<SaleRecord>(`/sales/${pathPart(saleId!)}`),
    retry: false,
    refetchInterval: (query) => (query.state.data?.invoice?.pdf_status === 'pending' ? PENDING_PDF_REFRESH_MS : false),
  });
}

/** A sale's sealed entry with its refunds, read by the sale's id. */
export interface SaleEntryWithRefunds extends JournalEntry {
  readonly refunds?: readonly JournalEntry[];
}

/** A sale's sealed entry, for a drawer opened from elsewhere than the journal; a sale without one (404) is not asked again. */
export function useSaleEntry(saleId: string | null, enabled = true) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('journalBySale', token, saleId),
    enabled: token !== null && saleId !== null && enabled,
    queryFn: () => callService<SaleEntryWithRefunds>(`/journal/by-sale/${pathPart(saleId!)}`),
    staleTime: Infinity,
    retry: (count, error) => !(error instanceof ServiceAnswerError && error.status === 404) && count < 2,
  });
}

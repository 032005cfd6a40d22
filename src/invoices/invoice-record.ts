/** An invoice or credit note as the service lists and shows it. */
export interface InvoiceRecord {
  id: string;
  number: string;
  doc_type: 'invoice' | 'credit_note';
  issued_at: string;
  source: 'caisse' | 'platform';
  sale_id: string | null;
  sale_receipt_number: string | null;
  booking_payment: { journal_entry_id: string } | null;
  customer_snapshot: InvoiceCustomerSnapshot | null;
  /** The name of a mirrored platform invoice's customer. */
  customer_name?: string | null;
  operator_first_name: string | null;
  operator_last_name: string | null;
  operator_avatar_hue?: number | null;
  /** Positive, credit notes included: lists show a credit note's negative. */
  total_ttc_cents: number;
  total_ht_cents?: number;
  total_vat_cents?: number;
  lines_snapshot?: InvoiceLine[];
  note_snapshot?: string | null;
  pdf_status: 'pending' | 'done' | 'failed';
  pdf_url: string | null;
  outdated_reasons: string[];
  corrects_invoice_id: string | null;
  corrects_number: string | null;
  cancelled_by_id: string | null;
  cancelled_by_number: string | null;
  replaced_by_id: string | null;
  replaced_by_number: string | null;
  list_status: InvoiceListStatus;
  last_email_status: 'sent' | 'delivered' | 'bounced' | null;
  last_email_sent_at: string | null;
  /** Where a mirrored platform invoice stands on the platform. */
  status?: PlatformInvoiceStatus;
}

export interface InvoiceCustomerSnapshot {
  company_name?: string | null;
  full_name?: string | null;
  email?: string | null;
  phone?: string | null;
}

export interface InvoiceLine {
  product_name: string;
  quantity: number;
  line_ttc_cents: number;
}

export const INVOICE_LIST_STATUSES = ['standing', 'partially_refunded', 'refunded', 'credit_note', 'cancelled', 'replaced', 'replacement'] as const;
export type InvoiceListStatus = (typeof INVOICE_LIST_STATUSES)[number];
export type PlatformInvoiceStatus = 'not_eligible' | 'transmitting' | 'deposited' | 'cashed' | 'refused' | 'rejected';

export type InvoiceChainState = 'credit_note' | 'replaced' | 'cancelled' | 'replacement' | 'standing';

type ChainFields = Pick<InvoiceRecord, 'doc_type' | 'replaced_by_number' | 'cancelled_by_number' | 'corrects_invoice_id'>;

/** Where a document stands in its chain: the first rule that applies. */
export function invoiceChainState(invoice: ChainFields): InvoiceChainState {
  if (invoice.doc_type === 'credit_note') return 'credit_note';
  if (invoice.replaced_by_number) return 'replaced';
  if (invoice.cancelled_by_number) return 'cancelled';
  if (invoice.corrects_invoice_id) return 'replacement';
  return 'standing';
}

/** A cancelled or replaced invoice: lists show its number and amount muted. */
export const isSuperseded = (invoice: ChainFields) => ['cancelled', 'replaced'].includes(invoiceChainState(invoice));

import type { InvoiceRecord } from './invoiceRecord.ts';

export type InvoiceChainState = 'credit_note' | 'replaced' | 'cancelled' | 'replacement' | 'standing';

type ChainFields = Pick<InvoiceRecord, 'doc_type' | 'replaced_by_number' | 'cancelled_by_number' | 'corrects_invoice_id'>;

/** Where a document stands in its chain: the first rule that applies, a replacement that was itself cancelled reading cancelled. */
export function invoiceChainState(invoice: ChainFields): InvoiceChainState {
  if (invoice.doc_type === 'credit_note') return 'credit_note';
  if (invoice.replaced_by_number) return 'replaced';
  if (invoice.cancelled_by_number) return 'cancelled';
  if (invoice.corrects_invoice_id) return 'replacement';
  return 'standing';
}

/** A cancelled or replaced invoice: lists show its number and amount muted. */
export function isSupersededInvoice(invoice: ChainFields): boolean {
  const state = invoiceChainState(invoice);
  return state === 'cancelled' || state === 'replaced';
}

// What the invoice panel says about a document's place in its chain, and which action it offers there.
import { invoiceChainState, type InvoiceRecord } from './invoice-record.ts';

export interface InvoiceNotice {
  key: string;
  values: Record<string, string>;
  tone: 'info' | 'warning';
  /** The action offered beside the notice. */
  action: 'replacement' | 'credit_note' | null;
}

const KNOWN_OUTDATED = ['payments', 'customer', 'deposits'];

/** The warning of an invoice that no longer matches its sale: one reason names itself, several read as one. */
export function outdatedKey(reasons: readonly string[]): string {
  if (reasons.length >= 2) return 'journal.invoice_outdated_several';
  const reason = reasons[0]!;
  return KNOWN_OUTDATED.includes(reason) ? `journal.invoice_outdated_${reason}` : 'journal.invoice_outdated';
}

type NoticeFields = Pick<
  InvoiceRecord,
  'number' | 'doc_type' | 'sale_id' | 'outdated_reasons' | 'corrects_invoice_id' | 'corrects_number' | 'cancelled_by_number' | 'replaced_by_number'
>;

export function invoiceNotices(invoice: NoticeFields): InvoiceNotice[] {
  const state = invoiceChainState(invoice);
  const notices: InvoiceNotice[] = [];
  if (state === 'cancelled') {
    notices.push({ key: 'invoice.notice_cancelled', values: { number: invoice.cancelled_by_number! }, tone: 'warning', action: invoice.sale_id ? 'replacement' : null });
  } else if (state === 'replaced') {
    notices.push({ key: 'invoice.notice_replaced', values: { credit: invoice.cancelled_by_number ?? '', replacement: invoice.replaced_by_number! }, tone: 'info', action: null });
  } else if (state === 'replacement') {
    notices.push({ key: 'invoice.notice_replacement', values: { number: invoice.corrects_number ?? '' }, tone: 'info', action: null });
  }
  if (state === 'standing' && invoice.outdated_reasons.length > 0) {
    notices.push({ key: outdatedKey(invoice.outdated_reasons), values: { number: invoice.number }, tone: 'warning', action: 'credit_note' });
  }
  return notices;
}

/** Whether the document can be cancelled by a credit note: an invoice outside any chain. */
export const canIssueCreditNote = (invoice: NoticeFields) => invoiceChainState(invoice) === 'standing';

/** Whether the replacement of a cancelled invoice can be issued: only for one issued for a sale. */
export const canIssueReplacement = (invoice: NoticeFields) => invoiceChainState(invoice) === 'cancelled' && invoice.sale_id !== null;

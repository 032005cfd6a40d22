import { invoiceChainState, type InvoiceRecord } from './invoice-record.ts';

/** What a node of the chain is to the document shown. */
export type ChainRole = 'corrected' | 'self' | 'credit_note' | 'replacement';

export interface ChainNode {
  role: ChainRole;
  id: string;
  number: string;
  /** The node's document kind, which its caption names. */
  kind: 'invoice' | 'credit_note' | 'replacement';
}

type ChainSource = Pick<
  InvoiceRecord,
  'id' | 'number' | 'doc_type' | 'corrects_invoice_id' | 'corrects_number' | 'cancelled_by_id' | 'cancelled_by_number' | 'replaced_by_id' | 'replaced_by_number'
>;

/**
 * The documents linked to this one, in chain order: the invoice it corrects (or, for a credit
 * note, cancels), itself, the credit note cancelling it, the invoice replacing it. A standing
 * invoice has no chain.
 */
export function chainNodes(invoice: ChainSource): ChainNode[] {
  const state = invoiceChainState(invoice);
  if (state === 'standing') return [];
  const selfKind = state === 'credit_note' ? 'credit_note' : invoice.corrects_invoice_id ? 'replacement' : 'invoice';
  const nodes: ChainNode[] = [];
  if (invoice.corrects_invoice_id && invoice.corrects_number) {
    nodes.push({ role: 'corrected', id: invoice.corrects_invoice_id, number: invoice.corrects_number, kind: 'invoice' });
  }
  nodes.push({ role: 'self', id: invoice.id, number: invoice.number, kind: selfKind });
  if (invoice.cancelled_by_id && invoice.cancelled_by_number) {
    nodes.push({ role: 'credit_note', id: invoice.cancelled_by_id, number: invoice.cancelled_by_number, kind: 'credit_note' });
  }
  if (invoice.replaced_by_id && invoice.replaced_by_number) {
    nodes.push({ role: 'replacement', id: invoice.replaced_by_id, number: invoice.replaced_by_number, kind: 'replacement' });
  }
  return nodes;
}

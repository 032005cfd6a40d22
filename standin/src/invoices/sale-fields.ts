// What a sale's record and its corrections learn of the sale's invoice.

import type { Db } from '../db/database.ts';
import type { DocumentStore } from '../documents/store.ts';
import { ApiError } from '../http/errors.ts';
import { invoicePdfAddress } from './addresses.ts';
import { currentSaleInvoiceRow, presentInvoice } from './store.ts';

/** The record's `invoice`: the sale's current invoice with its chain, or null. A record read without the document store gives no PDF address. */
export function saleInvoiceFieldOf(db: Db, sale: { id: string; establishment_id: string }, now: Date, documents?: DocumentStore) {
  const row = currentSaleInvoiceRow(db, sale.establishment_id, sale.id);
  if (!row) return { invoice: null };
  const invoice = presentInvoice(db, row, now, (ready) => (documents ? invoicePdfAddress(documents, db, ready) : null));
  return {
    invoice: {
      id: invoice.id,
      number: invoice.number,
      issued_at: invoice.issued_at,
      pdf_status: invoice.pdf_status,
      pdf_url: invoice.pdf_url,
      note_snapshot: invoice.note_snapshot,
      outdated_reasons: invoice.outdated_reasons,
      customer_email: (invoice.customer_snapshot.email as string | null | undefined) ?? null,
      list_status: invoice.list_status,
      corrects_number: invoice.corrects_number,
      cancelled_by_id: invoice.cancelled_by_id,
      cancelled_by_number: invoice.cancelled_by_number,
      replaced_by_id: invoice.replaced_by_id,
      replaced_by_number: invoice.replaced_by_number,
    },
  };
}

/** The number of the invoice that stands for sale `s` (the newest not replaced), as an SQL expression. */
export const CURRENT_INVOICE_NUMBER = `(SELECT i.number FROM invoices i WHERE i.sale_id = s.id AND i.doc_type = 'invoice'
    AND NOT EXISTS (SELECT 1 FROM invoices r WHERE r.corrects_invoice_id = i.id AND r.doc_type = 'invoice') ORDER BY i.issued_at DESC, i.number DESC LIMIT 1)`;

/** A sale whose invoice stands names its customer for good: a credit note must cancel it first. */
export function refuseCustomerChangeWhileInvoiced(db: Db, sale: { id: string; establishment_id: string }): void {
  const row = currentSaleInvoiceRow(db, sale.establishment_id, sale.id);
  if (row && !row.cancelled_by_id) throw new ApiError(409, 'SALE_CUSTOMER_INVOICED');
}

/** Records why the sale's standing invoice no longer matches it, once per reason. */
export function markSaleInvoiceOutdated(db: Db, sale: { id: string; establishment_id: string }, reasons: readonly string[]): void {
  const row = currentSaleInvoiceRow(db, sale.establishment_id, sale.id);
  if (!row || row.cancelled_by_id) return;
  const kept = JSON.parse(row.outdated_reasons) as string[];
  const next = [...kept, ...reasons.filter((reason) => !kept.includes(reason))];
  db.prepare('UPDATE invoices SET outdated_reasons = ? WHERE id = ?').run(JSON.stringify(next), row.id);
}

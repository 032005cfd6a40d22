import type { Db } from '../db/database.ts';
import type { DocumentStore } from '../documents/store.ts';
import { invoicePdf } from './pdf.ts';
import { invoiceRowOf, type JoinedInvoiceRow } from './store.ts';

/** A signed address of the document's PDF, drawn when fetched from the document as it then stands. */
export function invoicePdfAddress(documents: DocumentStore, db: Db, row: Pick<JoinedInvoiceRow, 'id' | 'establishment_id' | 'number'>): string {
  return documents.publish({
    bytes: () => invoicePdf(db, invoiceRowOf(db, row.establishment_id, row.id)),
    contentType: 'application/pdf',
    fileName: `${row.number}.pdf`,
  });
}

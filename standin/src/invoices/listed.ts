import type { Db } from '../db/database.ts';
import { platformInvoicesOf } from './platform-invoices.ts';
import { INVOICE_SELECT, presentInvoice, type JoinedInvoiceRow } from './store.ts';

/** The shop's documents as the list reads them (its own invoices, then the mirrored ones), with its own stored invoices by id. */
export function listedInvoicesOf(db: Db, establishmentId: string, now: Date) {
  const stored = db.prepare(`${INVOICE_SELECT} WHERE i.establishment_id = ?`).all(establishmentId) as JoinedInvoiceRow[];
  return {
    stored: new Map(stored.map((row) => [row.id, row])),
    rows: [...stored.map((row) => presentInvoice(db, row, now, () => null)), ...platformInvoicesOf(db, establishmentId)],
  };
}

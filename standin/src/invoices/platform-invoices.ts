// The invoices the rental platform issued itself, mirrored so that the shop's list shows them
// beside its own; the platform keeps them, and its PDF of each when it has one.

import type { Db } from '../db/database.ts';
import { a4Pages } from '../documents/pdf/pages.ts';
import { writePdf } from '../documents/pdf/writer.ts';
import { formatAmount } from '@tarvo/caisse-core';
import { ApiError } from '../http/errors.ts';
import { shopCurrency } from '../sales/record-sale.ts';

interface PlatformInvoiceRow {
  id: string;
  establishment_id: string;
  number: string;
  issued_at: string;
  booking_entry_id: string | null;
  customer_name: string;
  total_ttc_cents: number;
  status: 'not_eligible' | 'transmitting' | 'deposited' | 'cashed' | 'refused' | 'rejected';
  pdf: 'available' | 'not_available' | 'missing';
}

/** A mirrored invoice in the shape of the shop's own records, so that one list holds both. */
function presentPlatformInvoice(row: PlatformInvoiceRow) {
  return {
    id: row.id,
    number: row.number,
    doc_type: 'invoice' as const,
    issued_at: row.issued_at,
    source: 'platform' as const,
    sale_id: null,
    sale_receipt_number: null,
    booking_payment: row.booking_entry_id ? { journal_entry_id: row.booking_entry_id } : null,
    customer_id: null,
    customer_snapshot: null,
    customer_name: row.customer_name,
    operator_user_id: null,
    operator_first_name: null,
    operator_last_name: null,
    operator_avatar_hue: null,
    total_ttc_cents: row.total_ttc_cents,
    payment_methods: [] as string[],
    pdf_status: row.pdf === 'available' ? ('done' as const) : ('pending' as const),
    pdf_url: null,
    outdated_reasons: [] as string[],
    corrects_invoice_id: null,
    corrects_number: null,
    cancelled_by_id: null,
    cancelled_by_number: null,
    replaced_by_id: null,
    replaced_by_number: null,
    list_status: 'standing' as const,
    last_email_status: null,
    last_email_sent_at: null,
    status: row.status,
  };
}

export const platformInvoicesOf = (db: Db, establishmentId: string) =>
  (db.prepare('SELECT * FROM platform_invoices WHERE establishment_id = ?').all(establishmentId) as PlatformInvoiceRow[]).map(presentPlatformInvoice);

function platformInvoiceRowOf(db: Db, establishmentId: string, id: string): PlatformInvoiceRow {
  const row = db.prepare('SELECT * FROM platform_invoices WHERE id = ? AND establishment_id = ?').get(id, establishmentId) as PlatformInvoiceRow | undefined;
  if (!row) throw new ApiError(404, 'PLATFORM_INVOICE_NOT_FOUND');
  return row;
}

export const platformInvoiceOf = (db: Db, establishmentId: string, id: string) => presentPlatformInvoice(platformInvoiceRowOf(db, establishmentId, id));

/** The platform's PDF of the invoice: none yet while the platform has not produced it, none at all once it lost it. */
export function platformInvoicePdf(db: Db, establishmentId: string, id: string): { bytes: Buffer; number: string } {
  const row = platformInvoiceRowOf(db, establishmentId, id);
  if (row.pdf === 'not_available') throw new ApiError(409, 'PLATFORM_INVOICE_PDF_NOT_AVAILABLE');
  if (row.pdf === 'missing') throw new ApiError(404, 'PLATFORM_INVOICE_PDF_NOT_FOUND');
  const amount = formatAmount(row.total_ttc_cents, shopCurrency(db, establishmentId), 'fr');
  const lines = [{ text: `Facture ${row.number}`, bold: true }, { text: `Date : ${row.issued_at.slice(0, 10)}` }, { text: row.customer_name }, { text: `Total TTC ${amount}`, bold: true }];
  return { bytes: writePdf(a4Pages(lines), row.number), number: row.number };
}

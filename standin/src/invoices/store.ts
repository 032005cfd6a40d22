// The stored invoices of a shop and the record the till reads of each: the chain, the PDF's state
// and the list status are derived when read, so they never drift from the documents they come from.

import { invoiceChainState, type InvoiceListStatus, type InvoicePdfStatus } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { sendsOf } from '../mail/outbox.ts';
import { refundedOf, sealedRefundsOf } from '../refunds/refund-state.ts';

export interface InvoiceRow {
  id: string;
  establishment_id: string;
  number: string;
  doc_type: 'invoice' | 'credit_note';
  issued_at: string;
  sale_id: string | null;
  booking_entry_id: string | null;
  customer_id: string | null;
  customer_snapshot: string;
  lines_snapshot: string;
  payment_methods: string;
  note_snapshot: string | null;
  total_ht_cents: number;
  total_vat_cents: number;
  total_ttc_cents: number;
  operator_user_id: string;
  corrects_invoice_id: string | null;
  outdated_reasons: string;
  pdf_status: InvoicePdfStatus;
  pdf_ready_at: string | null;
}

/** The row with its chain neighbours and who issued it, as every read needs them. */
export const INVOICE_SELECT = `
  SELECT i.*, s.receipt_number AS sale_receipt_number, s.customer_id AS sale_customer_id,
         c.number AS corrects_number,
         cn.id AS cancelled_by_id, cn.number AS cancelled_by_number,
         rp.id AS replaced_by_id, rp.number AS replaced_by_number,
         u.first_name AS operator_first_name, u.last_name AS operator_last_name,
         COALESCE(u.avatar_hue, (abs(unicode(u.id)) * 47) % 360) AS operator_avatar_hue
    FROM invoices i
    LEFT JOIN sales s ON s.id = i.sale_id
    LEFT JOIN invoices c ON c.id = i.corrects_invoice_id
    LEFT JOIN invoices cn ON cn.corrects_invoice_id = i.id AND cn.doc_type = 'credit_note'
    LEFT JOIN invoices rp ON rp.corrects_invoice_id = i.id AND rp.doc_type = 'invoice'
    LEFT JOIN users u ON u.id = i.operator_user_id`;

export interface JoinedInvoiceRow extends InvoiceRow {
  sale_receipt_number: string | null;
  sale_customer_id: string | null;
  corrects_number: string | null;
  cancelled_by_id: string | null;
  cancelled_by_number: string | null;
  replaced_by_id: string | null;
  replaced_by_number: string | null;
  operator_first_name: string | null;
  operator_last_name: string | null;
  operator_avatar_hue: number | null;
}

/** The PDF's state now: a pending file is done once its drawing time has passed (a held one never is). */
export function pdfStatusAt(row: Pick<InvoiceRow, 'pdf_status' | 'pdf_ready_at'>, now: Date): InvoicePdfStatus {
  if (row.pdf_status === 'pending' && row.pdf_ready_at !== null && row.pdf_ready_at <= now.toISOString()) return 'done';
  return row.pdf_status;
}

/** Why the invoice no longer matches its sale: the corrections it missed, and a customer the sale changed to since. */
function outdatedReasonsOf(row: JoinedInvoiceRow): string[] {
  const reasons = JSON.parse(row.outdated_reasons) as string[];
  if (row.doc_type === 'invoice' && row.sale_id && row.sale_customer_id !== row.customer_id && !reasons.includes('customer')) reasons.push('customer');
  return reasons;
}

function listStatusOf(db: Db, row: JoinedInvoiceRow): InvoiceListStatus {
  const chain = invoiceChainState(row);
  if (chain !== 'standing' && chain !== 'replacement') return chain;
  if (!row.sale_id) return chain;
  const refunded = refundedOf(sealedRefundsOf(db, row.sale_id)).cents;
  if (refunded <= 0) return chain;
  return refunded >= row.total_ttc_cents ? 'refunded' : 'partially_refunded';
}

/** The latest send that reached the customer's provider, as the invoice shows it. */
function lastEmailOf(db: Db, now: Date, row: Pick<InvoiceRow, 'id' | 'establishment_id'>) {
  const last = sendsOf(db, now, { establishmentId: row.establishment_id, kind: 'invoice', id: row.id }).find((send) => ['sent', 'delivered', 'bounced'].includes(send.status));
  return { last_email_status: (last?.status ?? null) as 'sent' | 'delivered' | 'bounced' | null, last_email_sent_at: last?.created_at ?? null };
}

/** The record the till reads; `pdfUrl` gives the signed address of a finished file (null leaves it for later). */
export function presentInvoice(db: Db, row: JoinedInvoiceRow, now: Date, pdfUrl: (row: JoinedInvoiceRow) => string | null) {
  const pdfStatus = pdfStatusAt(row, now);
  return {
    id: row.id,
    number: row.number,
    doc_type: row.doc_type,
    issued_at: row.issued_at,
    source: 'caisse' as const,
    sale_id: row.sale_id,
    sale_receipt_number: row.sale_receipt_number,
    booking_payment: row.booking_entry_id ? { journal_entry_id: row.booking_entry_id } : null,
    customer_id: row.customer_id,
    customer_snapshot: JSON.parse(row.customer_snapshot) as Record<string, unknown>,
    customer_name: null,
    operator_user_id: row.operator_user_id,
    operator_first_name: row.operator_first_name,
    operator_last_name: row.operator_last_name,
    operator_avatar_hue: row.operator_avatar_hue,
    total_ttc_cents: row.total_ttc_cents,
    total_ht_cents: row.total_ht_cents,
    total_vat_cents: row.total_vat_cents,
    lines_snapshot: JSON.parse(row.lines_snapshot) as unknown[],
    note_snapshot: row.note_snapshot,
    payment_methods: JSON.parse(row.payment_methods) as string[],
    pdf_status: pdfStatus,
    pdf_url: pdfStatus === 'done' ? pdfUrl(row) : null,
    outdated_reasons: outdatedReasonsOf(row),
    corrects_invoice_id: row.corrects_invoice_id,
    corrects_number: row.corrects_number,
    cancelled_by_id: row.cancelled_by_id,
    cancelled_by_number: row.cancelled_by_number,
    replaced_by_id: row.replaced_by_id,
    replaced_by_number: row.replaced_by_number,
    list_status: listStatusOf(db, row),
    ...lastEmailOf(db, now, row),
    status: null,
  };
}

export function invoiceRowOf(db: Db, establishmentId: string, id: string): JoinedInvoiceRow {
  const row = db.prepare(`${INVOICE_SELECT} WHERE i.id = ? AND i.establishment_id = ?`).get(id, establishmentId) as JoinedInvoiceRow | undefined;
  if (!row) throw new ApiError(404, 'INVOICE_NOT_FOUND');
  return row;
}

/** The sale's invoice that currently stands for it: the latest invoice (a replacement, once there is one). */
export function currentSaleInvoiceRow(db: Db, establishmentId: string, saleId: string): JoinedInvoiceRow | null {
  return (
    (db
      .prepare(`${INVOICE_SELECT} WHERE i.sale_id = ? AND i.establishment_id = ? AND i.doc_type = 'invoice' AND rp.id IS NULL ORDER BY i.issued_at DESC, i.number DESC LIMIT 1`)
      .get(saleId, establishmentId) as JoinedInvoiceRow | undefined) ?? null
  );
}

/** Whether the shop is a training twin. */
export const isTrainingShop = (db: Db, establishmentId: string) =>
  (db.prepare('SELECT training_twin_of FROM establishments WHERE id = ?').get(establishmentId) as { training_twin_of: string | null }).training_twin_of !== null;

/** The next number of a kind in the shop's year, with no gap: the counter moves in the issuing transaction. */
export function nextDocumentNumber(db: Db, establishmentId: string, prefix: 'FA' | 'AV', year: number): string {
  const row = db
    .prepare(
      `INSERT INTO invoice_counters (establishment_id, prefix, year, last_number) VALUES (?, ?, ?, 1)
       ON CONFLICT (establishment_id, prefix, year) DO UPDATE SET last_number = last_number + 1
       RETURNING last_number`,
    )
    .get(establishmentId, prefix, year) as { last_number: number };
  // A training shop's documents carry the entry mark, so that none can pass for a real one.
  return `${isTrainingShop(db, establishmentId) ? 'ENT-' : ''}${prefix}-${year}-${String(row.last_number).padStart(6, '0')}`;
}

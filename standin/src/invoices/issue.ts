// Issuing the shop's documents: a sale's invoice, the credit note cancelling an invoice, and the
// replacement of a cancelled one. What each says is frozen from the service's own records at issue;
// nothing the till sends is copied in.

import { invoiceEligibility, type InvoiceBlocker } from '@tarvo/caisse-core';
import { customerOf, type Customer } from '../customers/customers.ts';
import type { Db } from '../db/database.ts';
import { saleOfShop, type SaleRow } from '../documents/receipts/sale-receipt.ts';
import { ApiError } from '../http/errors.ts';
import { dayIn, shopTimeZone } from '../priceRules/shop-clock.ts';
import { orderedId } from '../db/ordered-id.ts';
import { settlesBookingOf } from '../rental/sale-booking.ts';
import { currentSalePaymentsOf } from '../sales/payment-corrections.ts';
import { invoicingSettingsOf } from './settings.ts';
import { currentSaleInvoiceRow, invoiceRowOf, nextDocumentNumber, type JoinedInvoiceRow } from './store.ts';

/** How long a new document's PDF reads as being drawn, as a service that renders it after the fact. */
export const PDF_DRAWING_MS = 2_000;

/** A blocker as a refusal: a missing customer is the request's fault, the rest the document's state. */
export const blockerRefusal = (blocker: InvoiceBlocker) => new ApiError(blocker === 'SALE_HAS_NO_CUSTOMER' || blocker === 'BOOKING_HAS_NO_CUSTOMER' ? 422 : 409, blocker);

export interface IssueContext {
  db: Db;
  establishmentId: string;
  operatorUserId: string;
  now: Date;
}

/** The customer as the document names them, frozen. */
export function customerSnapshotOf(customer: Customer) {
  const fullName = [customer.first_name, customer.last_name].filter(Boolean).join(' ') || null;
  return {
    customer_type: customer.customer_type ?? 'individual',
    company_name: customer.company_name ?? null,
    full_name: fullName,
    email: customer.email ?? null,
    phone: customer.phone ?? null,
    vat_number: customer.vat_number ?? null,
    billing_country: customer.billing_country ?? null,
  };
}

function saleLinesSnapshot(db: Db, saleId: string) {
  const lines = db
    .prepare(
      `SELECT product_name, variant_label, custom_label, quantity, unit_ttc_cents, vat_rate, line_ttc_cents FROM sale_lines WHERE sale_id = ? ORDER BY position`,
    )
    .all(saleId) as { product_name: string; variant_label: string | null; custom_label: string | null; quantity: number; unit_ttc_cents: number; vat_rate: number; line_ttc_cents: number }[];
  return lines.map((line) => ({
    product_name: line.custom_label || [line.product_name, line.variant_label].filter(Boolean).join(' — '),
    quantity: line.quantity,
    unit_ttc_cents: line.unit_ttc_cents,
    vat_rate: line.vat_rate,
    line_ttc_cents: line.line_ttc_cents,
  }));
}

interface NewDocument {
  doc_type: 'invoice' | 'credit_note';
  sale_id: string | null;
  booking_entry_id: string | null;
  customer_id: string | null;
  customer_snapshot: object;
  lines_snapshot: readonly object[];
  payment_methods: readonly string[];
  note_snapshot: string | null;
  total_ht_cents: number;
  total_vat_cents: number;
  total_ttc_cents: number;
  corrects_invoice_id: string | null;
}

/** Numbers and stores a document; its PDF starts being drawn. The caller's transaction holds it. */
export function storeDocument(context: IssueContext, document: NewDocument): JoinedInvoiceRow {
  const { db, establishmentId, now } = context;
  const year = Number(dayIn(now, shopTimeZone(db, establishmentId)).slice(0, 4));
  const id = orderedId();
  db.prepare(
    `INSERT INTO invoices (id, establishment_id, number, doc_type, issued_at, sale_id, booking_entry_id, customer_id, customer_snapshot, lines_snapshot,
                           payment_methods, note_snapshot, total_ht_cents, total_vat_cents, total_ttc_cents, operator_user_id, corrects_invoice_id,
                           pdf_status, pdf_ready_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'pending', ?)`,
  ).run(
    id,
    establishmentId,
    nextDocumentNumber(db, establishmentId, document.doc_type === 'invoice' ? 'FA' : 'AV', year),
    document.doc_type,
    now.toISOString(),
    document.sale_id,
    document.booking_entry_id,
    document.customer_id,
    JSON.stringify(document.customer_snapshot),
    JSON.stringify(document.lines_snapshot),
    JSON.stringify(document.payment_methods),
    document.note_snapshot,
    document.total_ht_cents,
    document.total_vat_cents,
    document.total_ttc_cents,
    context.operatorUserId,
    document.corrects_invoice_id,
    new Date(now.getTime() + PDF_DRAWING_MS).toISOString(),
  );
  return invoiceRowOf(db, establishmentId, id);
}

/** The invoice of a sale as it stands now: its customer, lines, totals, payments and public note. */
function saleInvoiceDocument(db: Db, sale: SaleRow & { note?: string | null; note_is_public?: number }, customer: Customer, correcting: string | null): NewDocument {
  const payments = currentSalePaymentsOf(db, sale.id);
  return {
    doc_type: 'invoice',
    sale_id: sale.id,
    booking_entry_id: null,
    customer_id: customer.id,
    customer_snapshot: customerSnapshotOf(customer),
    lines_snapshot: saleLinesSnapshot(db, sale.id),
    payment_methods: [...new Set(payments.map((payment) => payment.method))],
    note_snapshot: sale.note_is_public === 1 ? (sale.note ?? null) : null,
    total_ht_cents: sale.total_ht_cents,
    total_vat_cents: sale.total_vat_cents,
    total_ttc_cents: sale.total_ttc_cents,
    corrects_invoice_id: correcting,
  };
}

function saleCustomerOrRefuse(db: Db, sale: SaleRow): Customer {
  const customer = customerOf(db, sale.establishment_id, sale.customer_id);
  if (!customer) throw new ApiError(422, 'SALE_HAS_NO_CUSTOMER');
  return customer;
}

export function issueSaleInvoice(context: IssueContext, saleId: string, companyAcknowledged: boolean): JoinedInvoiceRow {
  const { db, establishmentId } = context;
  return db.transaction(() => {
    const sale = saleOfShop(db, establishmentId, saleId);
    const customer = customerOf(db, establishmentId, sale.customer_id);
    const eligibility = invoiceEligibility({
      kind: 'sale',
      invoiced: currentSaleInvoiceRow(db, establishmentId, sale.id) !== null,
      invoicedByPlatform: false,
      customer: customer ? { isCompany: customer.customer_type === 'company', email: customer.email ?? null } : null,
      eInvoicingActive: invoicingSettingsOf(db, establishmentId).e_invoicing_active,
      settlesBooking: settlesBookingOf(db, sale.id) !== null,
    });
    if (eligibility.blocker) throw blockerRefusal(eligibility.blocker);
    if (eligibility.warnEInvoicing && !companyAcknowledged) throw new ApiError(409, 'INVOICE_EINVOICING_CONFIRMATION_REQUIRED');
    return storeDocument(context, saleInvoiceDocument(db, sale, customer!, null));
  })();
}

/** A credit note cancelling an invoice: the same customer, lines and amounts, numbered in its own series. */
export function issueCreditNote(context: IssueContext, invoiceId: string): JoinedInvoiceRow {
  const { db, establishmentId } = context;
  return db.transaction(() => {
    const invoice = invoiceRowOf(db, establishmentId, invoiceId);
    if (invoice.doc_type === 'credit_note') throw new ApiError(409, 'INVOICE_IS_CREDIT_NOTE');
    if (invoice.cancelled_by_id) throw new ApiError(409, 'INVOICE_ALREADY_CANCELLED');
    return storeDocument(context, {
      doc_type: 'credit_note',
      sale_id: invoice.sale_id,
      booking_entry_id: invoice.booking_entry_id,
      customer_id: invoice.customer_id,
      customer_snapshot: JSON.parse(invoice.customer_snapshot) as object,
      lines_snapshot: JSON.parse(invoice.lines_snapshot) as object[],
      payment_methods: JSON.parse(invoice.payment_methods) as string[],
      note_snapshot: invoice.note_snapshot,
      total_ht_cents: invoice.total_ht_cents,
      total_vat_cents: invoice.total_vat_cents,
      total_ttc_cents: invoice.total_ttc_cents,
      corrects_invoice_id: invoice.id,
    });
  })();
}

/** The replacement of a sale's cancelled invoice, with the sale's figures as they are now. */
export function issueReplacement(context: IssueContext, saleId: string): JoinedInvoiceRow {
  const { db, establishmentId } = context;
  return db.transaction(() => {
    const sale = saleOfShop(db, establishmentId, saleId);
    // The newest cancelled invoice is the one to replace: none means nothing was cancelled yet.
    const cancelled = db
      .prepare(
        `SELECT i.id FROM invoices i JOIN invoices cn ON cn.corrects_invoice_id = i.id AND cn.doc_type = 'credit_note'
          WHERE i.sale_id = ? AND i.establishment_id = ? AND i.doc_type = 'invoice' ORDER BY i.issued_at DESC, i.number DESC LIMIT 1`,
      )
      .get(sale.id, establishmentId) as { id: string } | undefined;
    if (!cancelled) throw new ApiError(409, 'INVOICE_NOT_CANCELLED');
    const invoice = invoiceRowOf(db, establishmentId, cancelled.id);
    if (invoice.replaced_by_id) throw new ApiError(409, 'INVOICE_ALREADY_REPLACED');
    return storeDocument(context, saleInvoiceDocument(db, sale, saleCustomerOrRefuse(db, sale), invoice.id));
  })();
}

// Invoices of rental booking payments: a payment taken on the rental platform may be invoiced by
// the shop, unless the platform invoiced it or its state forbids it. The payments are mirrored
// from the platform, by the platform journal entry that recorded each.

import { invoiceEligibility, splitTtc, type BookingPaymentState, type InvoiceEligibility } from '@tarvo/caisse-core';
import { customerOf, type Customer } from '../customers/customers.ts';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { shopCurrency } from '../sales/record-sale.ts';
import { blockerRefusal, customerSnapshotOf, storeDocument, type IssueContext } from './issue.ts';
import { invoicingSettingsOf } from './settings.ts';
import { INVOICE_SELECT, type JoinedInvoiceRow } from './store.ts';

export interface BookingPaymentRow {
  id: string;
  establishment_id: string;
  order_id: string;
  journal_entry_id: string;
  state: BookingPaymentState;
  customer_id: string | null;
  label: string;
  amount_ttc_cents: number;
  vat_rate: number | null;
  paid_at: string;
}

const SELECT = 'SELECT * FROM booking_payments WHERE establishment_id = ?';

export function bookingPaymentOf(db: Db, establishmentId: string, by: { id: string } | { entryId: string }): BookingPaymentRow {
  const row = ('id' in by
    ? db.prepare(`${SELECT} AND id = ?`).get(establishmentId, by.id)
    : db.prepare(`${SELECT} AND journal_entry_id = ?`).get(establishmentId, by.entryId)) as BookingPaymentRow | undefined;
  if (!row) throw new ApiError(404, 'BOOKING_PAYMENT_NOT_FOUND');
  return row;
}

/** The payment's invoice that stands for it (the newest not replaced), if any. */
export function bookingInvoiceRowOf(db: Db, payment: BookingPaymentRow): JoinedInvoiceRow | null {
  return (
    (db
      .prepare(`${INVOICE_SELECT} WHERE i.booking_entry_id = ? AND i.establishment_id = ? AND i.doc_type = 'invoice' AND rp.id IS NULL ORDER BY i.issued_at DESC LIMIT 1`)
      .get(payment.journal_entry_id, payment.establishment_id) as JoinedInvoiceRow | undefined) ?? null
  );
}

export function bookingEligibilityOf(db: Db, payment: BookingPaymentRow, customer: Customer | null): InvoiceEligibility {
  const platformInvoiced = db.prepare('SELECT 1 FROM platform_invoices WHERE establishment_id = ? AND booking_entry_id = ?').get(payment.establishment_id, payment.journal_entry_id);
  return invoiceEligibility({
    kind: 'booking_payment',
    invoiced: bookingInvoiceRowOf(db, payment) !== null,
    invoicedByPlatform: platformInvoiced !== undefined,
    state: payment.state,
    customer: customer ? { isCompany: customer.customer_type === 'company', email: customer.email ?? null } : null,
    eInvoicingActive: invoicingSettingsOf(db, payment.establishment_id).e_invoicing_active,
  });
}

export function issueBookingInvoice(context: IssueContext, paymentId: string, companyAcknowledged: boolean): JoinedInvoiceRow {
  const { db, establishmentId } = context;
  return db.transaction(() => {
    const payment = bookingPaymentOf(db, establishmentId, { id: paymentId });
    const customer = customerOf(db, establishmentId, payment.customer_id);
    const eligibility = bookingEligibilityOf(db, payment, customer);
    if (eligibility.blocker) throw blockerRefusal(eligibility.blocker);
    if (eligibility.warnCompany && !companyAcknowledged) throw new ApiError(409, 'INVOICE_COMPANY_CONFIRMATION_REQUIRED');
    // An invoiceable payment always has its rate: the state says otherwise.
    const split = splitTtc(payment.amount_ttc_cents, payment.vat_rate!, shopCurrency(db, establishmentId));
    return storeDocument(context, {
      doc_type: 'invoice',
      sale_id: null,
      booking_entry_id: payment.journal_entry_id,
      customer_id: customer!.id,
      customer_snapshot: customerSnapshotOf(customer!),
      lines_snapshot: [{ product_name: payment.label, quantity: 1, unit_ttc_cents: split.ttcCents, vat_rate: payment.vat_rate, line_ttc_cents: split.ttcCents }],
      payment_methods: [],
      note_snapshot: null,
      total_ht_cents: split.htCents,
      total_vat_cents: split.vatCents,
      total_ttc_cents: split.ttcCents,
      corrects_invoice_id: null,
    });
  })();
}

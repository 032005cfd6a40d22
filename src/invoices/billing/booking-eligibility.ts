import { invoiceEligibility, type InvoiceEligibility } from '@tarvo/caisse-core';
import type { BookingPaymentInvoiceView } from './booking-payment.api.ts';

/** The shared invoicing rule over a booking payment as its entry's block reads it. */
export function bookingEligibility(view: Pick<BookingPaymentInvoiceView, 'state' | 'customer' | 'e_invoicing_active' | 'invoice'>): InvoiceEligibility {
  return invoiceEligibility({
    kind: 'booking_payment',
    invoiced: view.invoice !== null,
    invoicedByPlatform: false,
    state: view.state,
    customer: view.customer && { isCompany: view.customer.is_company, email: null },
    eInvoicingActive: view.e_invoicing_active,
  });
}

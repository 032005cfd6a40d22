import type { BookingPaymentInvoiceView, BookingPaymentState } from './booking-payment.api.ts';

const STATE_BLOCKERS: Record<Exclude<BookingPaymentState, 'invoiceable'>, string> = {
  not_invoiceable: 'BOOKING_PAYMENT_NOT_INVOICEABLE',
  collected_at_counter: 'BOOKING_PAYMENT_COLLECTED_AT_COUNTER',
  cancelled: 'BOOKING_PAYMENT_CANCELLED',
  no_vat_rate: 'BOOKING_PAYMENT_HAS_NO_VAT_RATE',
  amounts_inconsistent: 'BOOKING_PAYMENT_AMOUNTS_INCONSISTENT',
};

export interface BookingEligibility {
  /** Why no invoice can be issued, first that applies; null when one can. */
  blocker: string | null;
  /** A company customer: the invoice is confirmed before it is issued. */
  warnCompany: boolean;
}

/** Whether a booking payment without an invoice can be invoiced, and what to confirm first. */
export function bookingEligibility(view: Pick<BookingPaymentInvoiceView, 'state' | 'customer' | 'e_invoicing_active'>): BookingEligibility {
  const blocker =
    view.state !== 'invoiceable'
      ? STATE_BLOCKERS[view.state]
      : !view.customer
        ? 'BOOKING_HAS_NO_CUSTOMER'
        : view.customer.is_company && view.e_invoicing_active
          ? 'INVOICE_COMPANY_E_INVOICED_BY_PLATFORM'
          : null;
  return { blocker, warnCompany: blocker === null && view.customer?.is_company === true };
}

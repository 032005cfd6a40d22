// Whether a sale or a booking payment may be invoiced, what the operator must be warned of, and
// whether an automatic invoice is made after a sale.

export const BOOKING_PAYMENT_STATES = ['invoiceable', 'not_invoiceable', 'collected_at_counter', 'cancelled', 'no_vat_rate', 'amounts_inconsistent'] as const;
export type BookingPaymentState = (typeof BOOKING_PAYMENT_STATES)[number];

const BOOKING_STATE_CODES = {
  not_invoiceable: 'BOOKING_PAYMENT_NOT_INVOICEABLE',
  collected_at_counter: 'BOOKING_PAYMENT_COLLECTED_AT_COUNTER',
  cancelled: 'BOOKING_PAYMENT_CANCELLED',
  no_vat_rate: 'BOOKING_PAYMENT_HAS_NO_VAT_RATE',
  amounts_inconsistent: 'BOOKING_PAYMENT_AMOUNTS_INCONSISTENT',
} as const satisfies Record<Exclude<BookingPaymentState, 'invoiceable'>, string>;

export type InvoiceBlocker =
  | 'INVOICE_ALREADY_ISSUED'
  | 'INVOICE_ISSUED_BY_PLATFORM'
  | (typeof BOOKING_STATE_CODES)[keyof typeof BOOKING_STATE_CODES]
  | 'SALE_HAS_NO_CUSTOMER'
  | 'BOOKING_HAS_NO_CUSTOMER'
  | 'INVOICE_COMPANY_E_INVOICED_BY_PLATFORM';

interface InvoiceableCommon {
  invoiced: boolean;
  invoicedByPlatform: boolean;
  /** Null when no customer is named. */
  customer: { isCompany: boolean; email: string | null } | null;
  /** The invoicing settings' `e_invoicing_active`: the rental platform bills companies electronically. */
  eInvoicingActive: boolean;
}

export type InvoiceSubject =
  | (InvoiceableCommon & { kind: 'sale'; settlesBooking: boolean })
  | (InvoiceableCommon & { kind: 'booking_payment'; state: BookingPaymentState });

export interface InvoiceEligibility {
  blocker: InvoiceBlocker | null;
  /** A sale settling a booking for a company the platform e-invoices: the operator confirms first. */
  warnEInvoicing: boolean;
  /** A booking payment for a company: the operator confirms first. */
  warnCompany: boolean;
}

function blockerOf(subject: InvoiceSubject): InvoiceBlocker | null {
  if (subject.invoiced) return 'INVOICE_ALREADY_ISSUED';
  if (subject.invoicedByPlatform) return 'INVOICE_ISSUED_BY_PLATFORM';
  if (subject.kind === 'booking_payment' && subject.state !== 'invoiceable') return BOOKING_STATE_CODES[subject.state];
  if (!subject.customer) return subject.kind === 'sale' ? 'SALE_HAS_NO_CUSTOMER' : 'BOOKING_HAS_NO_CUSTOMER';
  if (subject.kind === 'booking_payment' && subject.customer.isCompany && subject.eInvoicingActive) return 'INVOICE_COMPANY_E_INVOICED_BY_PLATFORM';
  return null;
}

export function invoiceEligibility(subject: InvoiceSubject): InvoiceEligibility {
  const blocker = blockerOf(subject);
  const company = blocker === null && subject.customer?.isCompany === true;
  return {
    blocker,
    warnEInvoicing: company && subject.kind === 'sale' && subject.settlesBooking && subject.eInvoicingActive,
    warnCompany: company && subject.kind === 'booking_payment',
  };
}

export type AutoInvoiceSkipReason = 'no_customer' | 'no_email' | 'e_invoicing_confirmation';
export type AutoInvoiceDecision = { invoice: true } | { invoice: false; skip: AutoInvoiceSkipReason | null };

/**
 * Whether a sale is invoiced on its own once recorded: only with the shop's switch on, for a sale not
 * yet invoiced, a customer with an e-mail and nothing to confirm. A skip reason says what was missing
 * (none when the switch is off or the sale cannot be invoiced at all).
 */
export function autoInvoiceDecision(subject: InvoiceSubject & { kind: 'sale' }, autoInvoice: boolean): AutoInvoiceDecision {
  if (!autoInvoice || subject.invoiced || subject.invoicedByPlatform) return { invoice: false, skip: null };
  if (!subject.customer) return { invoice: false, skip: 'no_customer' };
  if (!subject.customer.email) return { invoice: false, skip: 'no_email' };
  if (invoiceEligibility(subject).warnEInvoicing) return { invoice: false, skip: 'e_invoicing_confirmation' };
  return { invoice: true };
}

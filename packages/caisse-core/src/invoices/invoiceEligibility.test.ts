import { describe, expect, test } from 'vitest';
import { autoInvoiceDecision, invoiceEligibility, type InvoiceSubject } from './invoiceEligibility.ts';

const person = { isCompany: false, email: 'a@b.fr' };
const company = { isCompany: true, email: 'compta@b.fr' };
const sale = (fields: Partial<InvoiceSubject & { kind: 'sale' }> = {}): InvoiceSubject & { kind: 'sale' } => ({
  kind: 'sale',
  invoiced: false,
  invoicedByPlatform: false,
  customer: person,
  eInvoicingActive: false,
  settlesBooking: false,
  ...fields,
});
const booking = (fields: Partial<InvoiceSubject & { kind: 'booking_payment' }> = {}): InvoiceSubject => ({
  kind: 'booking_payment',
  invoiced: false,
  invoicedByPlatform: false,
  customer: person,
  eInvoicingActive: false,
  state: 'invoiceable',
  ...fields,
});

describe('invoice eligibility', () => {
  test.each([
    ['an invoiced sale, before everything else', sale({ invoiced: true, invoicedByPlatform: true, customer: null }), 'INVOICE_ALREADY_ISSUED'],
    ['a sale the platform invoiced, before the customer', sale({ invoicedByPlatform: true, customer: null }), 'INVOICE_ISSUED_BY_PLATFORM'],
    ['a sale without customer', sale({ customer: null }), 'SALE_HAS_NO_CUSTOMER'],
    ['a booking payment’s state, before its customer', booking({ state: 'collected_at_counter', customer: null }), 'BOOKING_PAYMENT_COLLECTED_AT_COUNTER'],
    ['a cancelled booking payment', booking({ state: 'cancelled' }), 'BOOKING_PAYMENT_CANCELLED'],
    ['a booking payment without VAT rate', booking({ state: 'no_vat_rate' }), 'BOOKING_PAYMENT_HAS_NO_VAT_RATE'],
    ['inconsistent booking amounts', booking({ state: 'amounts_inconsistent' }), 'BOOKING_PAYMENT_AMOUNTS_INCONSISTENT'],
    ['a booking payment not invoiceable', booking({ state: 'not_invoiceable' }), 'BOOKING_PAYMENT_NOT_INVOICEABLE'],
    ['a booking payment without customer', booking({ customer: null }), 'BOOKING_HAS_NO_CUSTOMER'],
    ['a company booking while the platform e-invoices', booking({ customer: company, eInvoicingActive: true }), 'INVOICE_COMPANY_E_INVOICED_BY_PLATFORM'],
    ['a company sale while the platform e-invoices (a warning, not a blocker)', sale({ customer: company, eInvoicingActive: true, settlesBooking: true }), null],
  ])('%s', (_, subject, blocker) => {
    expect(invoiceEligibility(subject).blocker).toBe(blocker);
  });

  test.each([
    ['a company sale settling a booking while e-invoicing', sale({ customer: company, eInvoicingActive: true, settlesBooking: true }), true, false],
    ['the same without e-invoicing', sale({ customer: company, settlesBooking: true }), false, false],
    ['a company sale not settling a booking', sale({ customer: company, eInvoicingActive: true }), false, false],
    ['a person’s sale settling a booking', sale({ eInvoicingActive: true, settlesBooking: true }), false, false],
    ['an invoiced company sale warns of nothing', sale({ customer: company, eInvoicingActive: true, settlesBooking: true, invoiced: true }), false, false],
    ['a company booking payment', booking({ customer: company }), false, true],
    ['a blocked company booking payment', booking({ customer: company, state: 'cancelled' }), false, false],
  ])('warnings: %s', (_, subject, warnEInvoicing, warnCompany) => {
    expect(invoiceEligibility(subject)).toMatchObject({ warnEInvoicing, warnCompany });
  });

  test.each([
    ['switch off', sale(), false, { invoice: false, skip: null }],
    ['already invoiced', sale({ invoiced: true }), true, { invoice: false, skip: null }],
    ['no customer', sale({ customer: null }), true, { invoice: false, skip: 'no_customer' }],
    ['a customer without e-mail', sale({ customer: { isCompany: false, email: null } }), true, { invoice: false, skip: 'no_email' }],
    ['a confirmation needed', sale({ customer: company, eInvoicingActive: true, settlesBooking: true }), true, { invoice: false, skip: 'e_invoicing_confirmation' }],
    ['a customer with an e-mail', sale(), true, { invoice: true }],
  ])('automatic invoicing: %s', (_, subject, on, decision) => {
    expect(autoInvoiceDecision(subject, on)).toEqual(decision);
  });
});

import { expect, test } from 'vitest';
import { bookingEligibility } from './booking-eligibility.ts';
import { BOOKING_REFUSALS } from './booking-payment.api.ts';
import { keyFor } from '../../errors/code-table.ts';

const person = { name: 'Léa Martin', is_company: false };
const company = { name: 'Vélos SARL', is_company: true };

test.for([
  { name: 'an invoiceable payment of a person', state: 'invoiceable', customer: person, active: true, blocker: null, warnCompany: false },
  { name: 'a company while the platform does not e-invoice', state: 'invoiceable', customer: company, active: false, blocker: null, warnCompany: true },
  { name: 'a company the platform e-invoices', state: 'invoiceable', customer: company, active: true, blocker: 'INVOICE_COMPANY_E_INVOICED_BY_PLATFORM', warnCompany: false },
  { name: 'no customer', state: 'invoiceable', customer: null, active: true, blocker: 'BOOKING_HAS_NO_CUSTOMER', warnCompany: false },
  // The payment's own state comes before its customer.
  { name: 'a payment taken at the counter, without customer', state: 'collected_at_counter', customer: null, active: false, blocker: 'BOOKING_PAYMENT_COLLECTED_AT_COUNTER', warnCompany: false },
  { name: 'a cancelled payment of a company', state: 'cancelled', customer: company, active: true, blocker: 'BOOKING_PAYMENT_CANCELLED', warnCompany: false },
  { name: 'a payment without VAT rate', state: 'no_vat_rate', customer: person, active: false, blocker: 'BOOKING_PAYMENT_HAS_NO_VAT_RATE', warnCompany: false },
  { name: 'inconsistent amounts', state: 'amounts_inconsistent', customer: person, active: false, blocker: 'BOOKING_PAYMENT_AMOUNTS_INCONSISTENT', warnCompany: false },
  { name: 'a payment not invoiceable', state: 'not_invoiceable', customer: person, active: false, blocker: 'BOOKING_PAYMENT_NOT_INVOICEABLE', warnCompany: false },
] as const)('$name', ({ state, customer, active, blocker, warnCompany }) => {
  const eligibility = bookingEligibility({ state, customer, e_invoicing_active: active, invoice: null });
  expect(eligibility).toMatchObject({ blocker, warnCompany, warnEInvoicing: false });
  if (blocker) expect(keyFor(BOOKING_REFUSALS, new Error(blocker))).toBe(`invoice.booking_error_${blocker.toLowerCase()}`);
});

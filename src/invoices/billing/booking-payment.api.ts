import type { BookingPaymentState, InvoiceEligibility } from '@tarvo/caisse-core';
import { useQuery } from '@tanstack/react-query';
import { pathPart } from '../../catalogue/products.api.ts';
import type { CodeTable } from '../../errors/code-table.ts';
import { queryKey } from '../../services/query-keys.ts';
import { callService } from '../../services/remote-call.ts';
import { useSession } from '../../services/session.service.ts';
import type { InvoiceRecord } from '../invoice-record.ts';
import { PDF_PENDING_POLL_MS } from '../invoices.api.ts';
import { invoicesPath } from './billing.api.ts';


/** A rental booking's payment as its journal entry's invoice block reads it, with the shared rule's verdict. */
export interface BookingPaymentInvoiceView {
  booking_payment: {
    id: string;
    journal_entry_id: string;
    order_reference: string;
    label: string;
    state: BookingPaymentState;
    amount_ttc_cents: number;
    customer_id: string | null;
    customer_is_company: boolean;
  };
  invoice: InvoiceRecord | null;
  eligibility: InvoiceEligibility;
}

export function useBookingPaymentInvoice(entryId: string) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('invoices', token, 'booking-payment', entryId),
    enabled: token !== null,
    queryFn: () => callService<BookingPaymentInvoiceView>(`${invoicesPath()}/booking-payments/by-entry/${pathPart(entryId)}`),
    retry: false,
    refetchInterval: (query) => (query.state.data?.invoice?.pdf_status === 'pending' ? PDF_PENDING_POLL_MS : false),
  });
}

/** Issues the booking payment's invoice; `company_acknowledged` once the company confirmation was accepted. */
export const issueBookingPaymentInvoice = (paymentId: string, acknowledged: boolean) =>
  callService<InvoiceRecord>(`${invoicesPath()}/booking-payments/${pathPart(paymentId)}`, { method: 'POST', body: { company_acknowledged: acknowledged } });

const BOOKING_CODES = [
  'INVOICE_ISSUED_BY_PLATFORM',
  'BOOKING_PAYMENT_NOT_FOUND',
  'BOOKING_PAYMENT_NOT_INVOICEABLE',
  'BOOKING_HAS_NO_CUSTOMER',
  'INVALID_BOOKING_PAYMENT_INVOICE_BODY',
  'BOOKING_PAYMENT_COLLECTED_AT_COUNTER',
  'BOOKING_PAYMENT_CANCELLED',
  'INVOICE_COMPANY_CONFIRMATION_REQUIRED',
  'INVOICE_COMPANY_E_INVOICED_BY_PLATFORM',
  'BOOKING_PAYMENT_HAS_NO_VAT_RATE',
  'BOOKING_PAYMENT_AMOUNTS_INCONSISTENT',
] as const;

/** The text of each booking payment's refusal, whether the service answers it or the block sees it first. */
export const BOOKING_REFUSALS: CodeTable = {
  match: 'prefix',
  rows: BOOKING_CODES.map((code) => ({ code, key: `invoice.booking_error_${code.toLowerCase()}` })),
  defaultKey: 'invoice.booking_error_failed',
};

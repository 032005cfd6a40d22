import { invoiceEligibility } from '@tarvo/caisse-core';
import { useQuery } from '@tanstack/react-query';
import { pathPart } from '../../catalogue/products.api.ts';
import type { SaleRecord } from '../../journal/drawer/sale-record.api.ts';
import { queryKey } from '../../services/query-keys.ts';
import { callService } from '../../services/remote-call.ts';
import { useSession } from '../../services/session.service.ts';
import { claimsOf } from '../../services/token-claims.ts';

export interface InvoicingSettings {
  e_invoicing_active: boolean;
  auto_invoice: boolean;
}

export function useInvoicingSettings(enabled = true) {
  const { token } = useSession();
  const shop = claimsOf(token).establishmentId;
  return useQuery({
    queryKey: queryKey('invoicingSettings', token),
    enabled: shop !== undefined && enabled,
    queryFn: () => callService<InvoicingSettings>(`/establishments/${pathPart(shop!)}/invoicing-settings`),
  });
}

interface CustomerFacts {
  company_name?: string | null;
  email?: string | null;
}

/**
 * Whether issuing the sale's invoice asks the e-invoicing confirmation first: only a sale settling
 * a booking can, so only then are the customer and the settings read. Until they are, the
 * service's own refusal still opens the confirmation.
 */
export function useEInvoicingWarning(sale: Pick<SaleRecord, 'settles_booking' | 'customer_id'> | undefined): boolean {
  const { token } = useSession();
  const customerId = sale?.customer_id ?? null;
  const settlesBooking = sale?.settles_booking != null;
  const settings = useInvoicingSettings(settlesBooking);
  const customer = useQuery({
    queryKey: queryKey('customer', token, customerId),
    enabled: token !== null && settlesBooking && customerId !== null,
    queryFn: () => callService<CustomerFacts>(`/customers/${pathPart(customerId!)}`),
  });
  if (!settlesBooking || !settings.data || !customer.data) return false;
  return invoiceEligibility({
    kind: 'sale',
    invoiced: false,
    invoicedByPlatform: false,
    settlesBooking,
    customer: { isCompany: Boolean(customer.data.company_name), email: customer.data.email ?? null },
    eInvoicingActive: settings.data.e_invoicing_active,
  }).warnEInvoicing;
}

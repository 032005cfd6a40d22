import { useQuery, type QueryClient } from '@tanstack/react-query';
import { pathPart } from '../../catalogue/products.api.ts';
import { queryKey } from '../../services/query-keys.ts';
import { callService } from '../../services/remote-call.ts';
import { useSession } from '../../services/session.service.ts';
import { currentToken } from '../../services/stored-identity.ts';
import { claimsOf } from '../../services/token-claims.ts';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { invoiceChainState, type InvoiceRecord } from '../invoice-record.ts';

/** While a listed invoice's file is being made, the list is asked again this often. */
export const PENDING_INVOICE_REFRESH_MS = 3000;
/** The journal reads the shop's own invoices of its first page of this many. */
const LISTED_INVOICES_LIMIT = 200;

export const invoicesPath = () => `/establishments/${pathPart(claimsOf(currentToken()).establishmentId ?? '')}/invoices`;

/** Issues the sale's invoice; `acknowledged` once the e-invoicing confirmation was accepted. */
export const issueSaleInvoice = (saleId: string, acknowledged: boolean) =>
  callService<InvoiceRecord>(`${invoicesPath()}/for-sale/${pathPart(saleId)}`, { method: 'POST', body: acknowledged ? { company_acknowledged: true } : undefined });

/** Issues the credit note cancelling the invoice; answers the credit note. */
export const issueCreditNote = (invoiceId: string) => callService<InvoiceRecord>(`${invoicesPath()}/${pathPart(invoiceId)}/credit-note`, { method: 'POST' });

/** Issues the replacement of the sale's cancelled invoice. */
export const issueReplacement = (saleId: string) => callService<InvoiceRecord>(`${invoicesPath()}/for-sale/${pathPart(saleId)}/replacement`, { method: 'POST' });

/** The invoice's file at a signed address, fetched without the session. */
export const invoicePdfAddress = (invoiceId: string) => callService<{ url: string }>(`${invoicesPath()}/${pathPart(invoiceId)}/pdf`);

export const fetchInvoice = (invoiceId: string) => callService<InvoiceRecord>(`${invoicesPath()}/${pathPart(invoiceId)}`);
export const invoiceRecordKey = (token: string | null, invoiceId: string | null) => queryKey('invoices', token, 'detail', invoiceId);

export function useInvoiceRecord(invoiceId: string | null) {
  const { token } = useSession();
  return useQuery({
    queryKey: invoiceRecordKey(token, invoiceId),
    enabled: token !== null && invoiceId !== null,
    queryFn: () => fetchInvoice(invoiceId!),
    retry: false,
    refetchInterval: (query) => (query.state.data?.pdf_status === 'pending' ? PENDING_INVOICE_REFRESH_MS : false),
  });
}

/** The shop's own invoices the journal shows beside its sales, asked again while one of their files is pending. */
export function useListedInvoices(enabled = true) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('invoices', token, 'listed', LISTED_INVOICES_LIMIT),
    enabled: token !== null && enabled,
    queryFn: () => callService<{ rows: InvoiceRecord[] }>(`${invoicesPath()}?source=caisse&limit=${LISTED_INVOICES_LIMIT}&offset=0`).then((reply) => reply.rows),
    retry: false,
    refetchInterval: (query) => (query.state.data?.some((invoice) => invoice.pdf_status === 'pending') ? PENDING_INVOICE_REFRESH_MS : false),
  });
}

/** What an issued document changes: the invoice lists, the journal, the customers' histories, the sale. */
export const INVOICE_TOUCHED_FAMILIES = ['invoices', 'journal', 'customer-history', 'sale-detail'] as const;

export const refreshAfterInvoice = (client: QueryClient) => Promise.all(INVOICE_TOUCHED_FAMILIES.map((family) => client.invalidateQueries({ queryKey: [family] })));

/** The sale's current invoice among the listed ones (not a credit note, not one replaced since), or null. */
export function useListedSaleInvoice(saleId: string): InvoiceRecord | null {
  const listed = useListedInvoices(usePermissions().has('can_issue_invoice'));
  return listed.data?.find((invoice) => invoice.sale_id === saleId && !['credit_note', 'replaced'].includes(invoiceChainState(invoice))) ?? null;
}

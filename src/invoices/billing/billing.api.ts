import { useQuery, type QueryClient } from '@tanstack/react-query';
import { pathPart } from '../../catalogue/products.api.ts';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { queryKey } from '../../services/query-keys.ts';
import { callService } from '../../services/remote-call.ts';
import { sessionState, useSession } from '../../services/session.service.ts';
import { claimsOf } from '../../services/token-claims.ts';
import { invoiceChainState, type InvoiceRecord } from '../invoice-record.ts';
import { issueCreditNote, issueReplacement, PDF_PENDING_POLL_MS, refreshAfterInvoiceChange } from '../invoices.api.ts';

/** The journal reads the shop's own invoices of its first page of this many. */
const LISTED_INVOICES_LIMIT = 200;

/** The shop's invoices path, for calls made outside a component (a reissue outlives its form). */
export const invoicesPath = () => `/establishments/${pathPart(claimsOf(sessionState().token).establishmentId ?? '')}/invoices`;

/** Issues the sale's invoice; `acknowledged` once the e-invoicing confirmation was accepted. */
export const issueSaleInvoice = (saleId: string, acknowledged: boolean) =>
  callService<InvoiceRecord>(`${invoicesPath()}/for-sale/${pathPart(saleId)}`, { method: 'POST', body: acknowledged ? { company_acknowledged: true } : undefined });

export const fetchInvoice = (invoiceId: string) => callService<InvoiceRecord>(`${invoicesPath()}/${pathPart(invoiceId)}`);
export const creditNoteOf = (invoiceId: string) => issueCreditNote(invoicesPath(), invoiceId);
export const replacementOf = (saleId: string) => issueReplacement(invoicesPath(), saleId);

/** What an issued document changes, read again: the invoice lists, the journal, the customers' histories, the sale. */
export const refreshAfterInvoice = (client: QueryClient) => refreshAfterInvoiceChange(client, sessionState().token);

/** The shop's own invoices the journal shows beside its sales, asked again while one of their files is pending. */
export function useListedInvoices(enabled = true) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('invoices', token, 'listed', LISTED_INVOICES_LIMIT),
    enabled: token !== null && enabled,
    queryFn: () => callService<{ rows: InvoiceRecord[] }>(`${invoicesPath()}?source=caisse&limit=${LISTED_INVOICES_LIMIT}&offset=0`).then((reply) => reply.rows),
    retry: false,
    refetchInterval: (query) => (query.state.data?.some((invoice) => invoice.pdf_status === 'pending') ? PDF_PENDING_POLL_MS : false),
  });
}

/** The sale's current invoice among the listed ones (not a credit note, not one replaced since), or null. */
export function useListedSaleInvoice(saleId: string): InvoiceRecord | null {
  const listed = useListedInvoices(usePermissions().has('can_issue_invoice'));
  return listed.data?.find((invoice) => invoice.sale_id === saleId && !['credit_note', 'replaced'].includes(invoiceChainState(invoice))) ?? null;
}

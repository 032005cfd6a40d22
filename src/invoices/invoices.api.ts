import { useQuery, type QueryClient } from '@tanstack/react-query';
import { pathPart } from '../catalogue/products.api.ts';
import { plainDownload, signedFileError } from '../services/api.ts';
import { targetCovers } from '../services/invalidation.ts';
import { queryKey } from '../services/query-keys.ts';
import { callService } from '../services/remote-call.ts';
import { useSession } from '../services/session.service.ts';
import { claimsOf } from '../services/token-claims.ts';
import type { InvoiceListReply } from '@tarvo/caisse-core';
import type { InvoiceRecord } from './invoice-record.ts';

export const INVOICE_PAGE_SIZE = 15;
/** How often a document whose PDF is being made is asked for again. */
export const PDF_PENDING_POLL_MS = 3_000;
const MIRROR_PROBE_STALE_MS = 5 * 60_000;

export type InvoiceList = InvoiceListReply;

/** The shop's path on the service: every invoice call is under it. */
export function useShopPath(): string | null {
  const { token } = useSession();
  const shop = claimsOf(token).establishmentId;
  return shop ? `/establishments/${pathPart(shop)}/invoices` : null;
}

/** While a shop invoice of the page waits for its PDF, the page is asked for again. */
export const pagePollInterval = (rows: readonly InvoiceRecord[]): number | false =>
  rows.some((row) => row.source === 'caisse' && row.pdf_status === 'pending') ? PDF_PENDING_POLL_MS : false;

/** The list of one page; `search` is the service's query without its paging. */
export function useInvoiceList(search: URLSearchParams, page: number, refetchInterval: (rows: readonly InvoiceRecord[]) => number | false, enabled = true) {
  const { token } = useSession();
  const base = useShopPath();
  const query = new URLSearchParams(search);
  query.set('limit', String(INVOICE_PAGE_SIZE));
  query.set('offset', String((page - 1) * INVOICE_PAGE_SIZE));
  return useQuery({
    queryKey: queryKey('invoices', token, 'list', query.toString()),
    enabled: enabled && base !== null,
    queryFn: () => callService<InvoiceList>(`${base}?${query}`),
    placeholderData: (previous) => previous,
    refetchInterval: (current) => refetchInterval(current.state.data?.rows ?? []),
  });
}

/** Whether the shop has any invoice mirrored from the rental platform: asked once in a while, not on each return to the window. */
export function useHasMirroredInvoices(): boolean {
  const { token } = useSession();
  const base = useShopPath();
  const probe = useQuery({
    queryKey: queryKey('invoiceMirrorProbe', token),
    enabled: base !== null,
    queryFn: () => callService<InvoiceList>(`${base}?source=platform&limit=1`),
    staleTime: MIRROR_PROBE_STALE_MS,
    refetchOnWindowFocus: false,
  });
  return (probe.data?.rows.length ?? 0) > 0;
}

export function useInvoice(id: string) {
  const { token } = useSession();
  const base = useShopPath();
  return useQuery({
    queryKey: queryKey('invoices', token, 'detail', id),
    enabled: base !== null,
    queryFn: () => callService<InvoiceRecord>(`${base}/${pathPart(id)}`),
    retry: false,
    refetchInterval: (current) => (current.state.data?.pdf_status === 'pending' ? PDF_PENDING_POLL_MS : false),
  });
}

export function usePlatformInvoice(id: string) {
  const { token } = useSession();
  const base = useShopPath();
  return useQuery({
    queryKey: queryKey('platformInvoice', token, id),
    enabled: base !== null,
    queryFn: () => callService<InvoiceRecord>(`${base}/platform/${pathPart(id)}`),
    retry: false,
  });
}

export const issueCreditNote = (base: string, invoiceId: string) => callService<InvoiceRecord>(`${base}/${pathPart(invoiceId)}/credit-note`, { body: {} });

export const issueReplacement = (base: string, saleId: string) => callService<InvoiceRecord>(`${base}/for-sale/${pathPart(saleId)}/replacement`, { body: {} });

export const retriggerPdf = (base: string, invoiceId: string) => callService<InvoiceRecord>(`${base}/${pathPart(invoiceId)}/retrigger-pdf`, { body: {} });

/** The signed addresses of a document's PDF, fetched without the session token. */
export const invoicePdfUrl = (base: string, invoiceId: string) => callService<{ url: string }>(`${base}/${pathPart(invoiceId)}/pdf`).then((answer) => answer.url);
export const invoicePreviewUrl = (base: string, invoiceId: string) => callService<{ url: string }>(`${base}/${pathPart(invoiceId)}/pdf/preview`).then((answer) => answer.url);
export const platformInvoicePdfUrl = (base: string, platformInvoiceId: string) =>
  callService<{ url: string }>(`${base}/platform/${pathPart(platformInvoiceId)}/pdf`).then((answer) => answer.url);

// What an invoice's issue, credit note, replacement or new PDF makes stale: the invoice lists and
// documents, the journal, the customers' histories and the sale.
const AFTER_INVOICE_CHANGE = [{ family: 'invoices' }, { family: 'journal' }, { family: 'customer-history' }, { family: 'sale-detail' }];

export const refreshAfterInvoiceChange = (client: QueryClient, token: string | null) =>
  client.invalidateQueries({ predicate: (query) => token !== null && AFTER_INVOICE_CHANGE.some((target) => targetCovers(target, token, query.queryKey)) });

/** The bytes behind a signed address; a failed answer gives no file. */
export async function signedPdf(url: string): Promise<Blob> {
  const response = await plainDownload(url);
  if (!response.ok) throw signedFileError(response);
  return response.blob();
}

export function useInvoicePreview(invoice: Pick<InvoiceRecord, 'id' | 'pdf_url'>) {
  const { token } = useSession();
  const base = useShopPath();
  return useQuery({
    queryKey: queryKey('invoices', token, 'preview', invoice.id, invoice.pdf_url),
    enabled: base !== null,
    queryFn: async () => new Uint8Array(await (await signedPdf(await invoicePreviewUrl(base!, invoice.id))).arrayBuffer()),
    staleTime: Infinity,
    retry: false,
  });
}

import { serveLoopbackForFile } from '../../testing/loopback-for-file.ts';
import type { ArrivedRequest, PlannedAnswer } from '../../testing/loopback-service.ts';
import type { InvoiceList } from '../invoices.api.ts';

export const SHOP = 'shop-1';
export const SHOP_INVOICES = `/establishments/${SHOP}/invoices`;

/** A session token naming the shop, as the till reads it (the service checks the signature, not this test). */
export const shopToken = () => `x.${btoa(JSON.stringify({ sub: 'usr-1', establishmentId: SHOP })).replace(/=+$/, '')}.y`;

const emptyList = (): InvoiceList => ({ rows: [], total: 0, facets: { operators: [], customers: [], customers_truncated: false } });

/**
 * The test file's loopback service, answering the invoice calls as `invoices` plans them; the lists'
 * own preferences and views answer empty, anything else is not found.
 */
export function serveInvoicesForFile(invoices: (request: ArrivedRequest) => PlannedAnswer | null) {
  return serveLoopbackForFile((request) => {
    const own = invoices(request);
    if (own) return own;
    if (request.path === `GET ${SHOP_INVOICES}`) return { status: 200, body: emptyList() };
    if (request.path.includes('/saved-views/')) return { status: 200, body: { views: [] } };
    if (request.path.includes('/list-prefs/')) return { status: 200, body: { pref: null } };
    return { status: 404, body: { message: 'NOT_FOUND' } };
  });
}

export const listOf = (patch: Partial<InvoiceList>): InvoiceList => ({ ...emptyList(), ...patch });

/** Whether a request is the probe for mirrored invoices rather than a page of the list. */
export const isMirrorProbe = (request: ArrivedRequest) => request.url.endsWith('?source=platform&limit=1');

/** The service query of each list request, as the screen sent it. */
export const listQueries = (arrived: readonly ArrivedRequest[]) =>
  arrived.filter((request) => request.path === `GET ${SHOP_INVOICES}` && !isMirrorProbe(request)).map((request) => new URLSearchParams(request.url.split('?')[1] ?? ''));

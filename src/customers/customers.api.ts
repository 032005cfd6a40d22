// What the customer screens read and write on the service.

import { keepPreviousData, useQuery, type QueryClient } from '@tanstack/react-query';
import { pathPart } from '../catalogue/products.api.ts';
import { queryKey } from '../services/query-keys.ts';
import { callService } from '../services/remote-call.ts';
import { useSession } from '../services/session.service.ts';
import { exportedFile } from '../stock/stock.api.ts';
import { fetchCustomer, type CustomerRecord } from './customer-record.ts';

export type { CustomerRecord } from './customer-record.ts';

/** What the service asks for one page of the list; absent values are not filters. */
export interface CustomerListRequest {
  readonly q: string;
  readonly customerType: 'individual' | 'company' | null;
  readonly tag: string | null;
  readonly segmentId: string | null;
  readonly shopId: string | null;
  readonly sort: 'name' | 'email' | 'activity';
  readonly order: 'asc' | 'desc';
  readonly offset: number;
}

export const CUSTOMER_PAGE_SIZE = 100;

export interface CustomerPage {
  readonly items: readonly CustomerRecord[];
  readonly total: number;
}

/** The list's filters as the service reads them, shared by the list and its export. */
export function customerFilterSearch(request: Pick<CustomerListRequest, 'q' | 'customerType' | 'tag' | 'segmentId' | 'shopId'>): URLSearchParams {
  const search = new URLSearchParams();
  if (request.q.trim()) search.set('q', request.q.trim());
  if (request.customerType) search.set('customer_type', request.customerType);
  if (request.tag) search.set('tag', request.tag);
  if (request.segmentId) search.set('segment_id', request.segmentId);
  if (request.shopId) search.set('origin_establishment_id', request.shopId);
  return search;
}

export function useCustomerPage(request: CustomerListRequest) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('customerPage', token, request),
    enabled: token !== null,
    placeholderData: keepPreviousData,
    queryFn: () => {
      const search = customerFilterSearch(request);
      search.set('status', 'active');
      search.set('sort', request.sort);
      search.set('order', request.order);
      search.set('limit', String(CUSTOMER_PAGE_SIZE));
      if (request.offset > 0) search.set('offset', String(request.offset));
      return callService<CustomerPage>(`/customers?${search}`);
    },
  });
}

export function useCustomerTags() {
  const { token } = useSession();
  return useQuery({ queryKey: queryKey('customerTags', token), enabled: token !== null, queryFn: () => callService<{ tags: string[] }>('/customers/tags') });
}

export function useCustomer(id: string) {
  const { token } = useSession();
  return useQuery({ queryKey: queryKey('customer', token, id), enabled: token !== null, retry: false, queryFn: () => fetchCustomer(id) });
}

export interface CustomerStats {
  readonly revenue_net_ttc_cents: number | null;
  readonly sale_count: number | null;
  readonly reservations_ttc_cents: number | null;
  readonly avg_basket_ttc_cents: number | null;
  readonly last_purchase_at: string | null;
  readonly first_purchase_at: string | null;
  readonly purchase_count: number | null;
  readonly discounts_granted_ttc_cents: number | null;
  readonly discounts_gross_ttc_cents: number | null;
  readonly credit_note_balance_cents: number | null;
  readonly credit_note_count: number | null;
  readonly outstanding_total_cents: number | null;
  readonly outstanding_quote_count: number | null;
}

export function useCustomerStats(id: string, enabled: boolean) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('customerStats', token, id),
    enabled: token !== null && enabled,
    queryFn: () => callService<CustomerStats>(`/customers/${pathPart(id)}/stats`),
  });
}

export const saveCustomerNote = (id: string, note: string, versionId: string | undefined) =>
  callService<CustomerRecord>(`/customers/${pathPart(id)}`, { method: 'PATCH', body: { note: note.trim(), ...(versionId ? { expected_version_id: versionId } : {}) } });

export const anonymizeCustomer = (id: string) => callService<CustomerRecord>(`/customers/${pathPart(id)}/anonymize`, { body: {} });

/** The list's file: its filters, and only those accepting e-mail offers when asked. */
export function customersCsv(filters: Parameters<typeof customerFilterSearch>[0], consentingOnly: boolean) {
  const search = customerFilterSearch(filters);
  if (consentingOnly) search.set('consenting_only', 'true');
  const text = search.toString();
  return exportedFile(`/customers/export${text ? `?${text}` : ''}`, 'clients.csv');
}

export const customerPortabilityCsv = (id: string) => exportedFile(`/customers/${pathPart(id)}/export`, 'portabilite-client.csv');

/** After an anonymisation or a note: every list and this record read again. */
export const refreshCustomers = (client: QueryClient, token: string | null) =>
  Promise.all(
    (['customers', 'customerRoot', 'customerStatsAll', 'customerHistoryAll', 'customerHoldingsAll'] as const).map((name) => client.invalidateQueries({ queryKey: queryKey(name, token) })),
  );

export interface HistoryPeriod {
  readonly from: string | null;
  readonly to: string | null;
}

export interface HistoryOrder {
  readonly sort: 'date' | 'total';
  readonly dir: 'asc' | 'desc';
}

export const HISTORY_PAGE_SIZE = 15;

export interface SaleRow {
  readonly id: string;
  readonly receipt_number: string;
  readonly created_at: string;
  readonly establishment_name?: string | null;
  readonly invoice_number?: string | null;
  readonly invoice?: { readonly number?: string | null } | null;
  readonly total_ttc_cents: number;
}

/** A rental booking of the customer, as its tab lists it. */
export interface BookingRow {
  readonly id: string;
  readonly reference: string;
  readonly starts_at: string | null;
  readonly establishment_name?: string | null;
  readonly total_ttc_cents: number;
}

export interface HistoryRows {
  readonly purchases: SaleRow;
  readonly bookings: BookingRow;
}

export interface HistoryPage<Row> {
  readonly rows: readonly Row[];
  readonly total: number;
}

/** A page of the customer's purchases or bookings. */
export function useCustomerSales<Kind extends keyof HistoryRows>(id: string, kind: Kind, period: HistoryPeriod, order: HistoryOrder, page: number) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('customerHistory', token, id, kind, period, order, page),
    enabled: token !== null,
    placeholderData: keepPreviousData,
    retry: false,
    queryFn: async (): Promise<HistoryPage<HistoryRows[Kind]>> => {
      const search = new URLSearchParams({ page: String(page), page_size: String(HISTORY_PAGE_SIZE), sort: order.sort, dir: order.dir });
      if (period.from) search.set('from', period.from);
      if (period.to) search.set('to', period.to);
      const path = `/sales/customer/${pathPart(id)}${kind === 'bookings' ? '/reservations' : ''}?${search}`;
      return callService<HistoryPage<HistoryRows[Kind]>>(path);
    },
  });
}

export interface HoldingRow {
  readonly id: string;
  readonly [field: string]: unknown;
}

/** The customer's equipment, quotes or vouchers, whole. */
export function useCustomerHoldings(id: string, list: 'equipment' | 'quotes' | 'credit-notes') {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('customerHoldings', token, id, list),
    enabled: token !== null,
    queryFn: () => callService<{ items: HoldingRow[]; total: number }>(`/customers/${pathPart(id)}/${list}`),
  });
}

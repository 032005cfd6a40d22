import { callService, ServiceAnswerError } from '../../services/remote-call.ts';

export interface PrecheckVerdict {
  missing_ids: string[];
  archived: string[];
  archived_variants: string[];
  not_for_sale: string[];
  unrated: string[];
  short: { product_id: string; variant_id: string | null; available: number }[];
  variant_required: string[];
  price_faults: { line_index: number; expected_unit_ttc_cents: number; expected_rule_label: string | null }[];
  pack_faults: { pack_index: number }[];
  /** The first refusal of the ticket's gift-card lines, as the sale would give it. */
  gift_card_blocker?: { code: string } | null;
  /** The VAT exemption the ticket asks for cannot go through. */
  vat_blocker?: { code: string; reason: string } | null;
  /** Sent with trade-ins: the first refusal, and the object it concerns (from 1) when it is about one. */
  trade_in_blocker?: { code: string; ordinal: number | null } | null;
  /** The ticket's units the sale would refuse, such as a typed marking number another unit holds. */
  unit_blockers?: { kind: string; tracked_item_id: string; fnuci_number?: string }[];
}

export interface RecordedSale {
  id: string;
  receipt_number: string;
  /** When the service recorded the sale: the time its documents and gift-card slips show. */
  created_at: string;
  total_ht_cents: number;
  total_vat_cents: number;
  total_ttc_cents: number;
  lines: { product_name: string; quantity: number; unit_ttc_cents: number; line_ttc_cents: number }[];
  day_sale_ordinal: number | null;
  /** The gift cards the sale issued, each code given once for its hand-over. */
  issued_gift_cards?: { id: string; code: string; code_last4: string; amount_cents: number; expires_at: string | null }[];
}

export const precheckSale = (body: object) => callService<PrecheckVerdict>('/sales/precheck', { body });

export const submitSale = (body: object) => callService<RecordedSale>('/sales', { body, timeoutMs: 30_000 });

/** Only the verdicts this service gives today block; every list empty lets the sale go on. */
export const verdictPasses = (verdict: PrecheckVerdict) =>
  !verdict.vat_blocker && !verdict.trade_in_blocker && !verdict.gift_card_blocker && Object.values(verdict).every((entries) => !Array.isArray(entries) || entries.length === 0);

const part = (value: string) => encodeURIComponent(value);

/** A recorded sale read back: the recording reply's figures with the record's customer, note and payments. */
export interface SaleRecord extends RecordedSale {
  customer_id: string | null;
  note: string | null;
  note_is_public: boolean;
  payments: { method: string; payment_scheme: string | null; amount_cents: number; received_cents: number | null }[];
}

export const fetchSale = (saleId: string) => callService<SaleRecord>(`/sales/${part(saleId)}`);

/** Why a customer could not be attached: the service's code when it gives one, else the general one. */
export const SALE_CUSTOMER_LINK_FAILED = 'SALE_CUSTOMER_LINK_FAILED';

export async function attachSaleCustomer(saleId: string, customerId: string): Promise<SaleRecord> {
  try {
    return await callService<SaleRecord>(`/sales/${part(saleId)}/customer`, { method: 'PATCH', body: { customer_id: customerId } });
  } catch (error) {
    const code = error instanceof ServiceAnswerError ? /^[A-Z][A-Z0-9_]*(?=:|$)/.exec(error.message)?.[0] : undefined;
    throw new Error(code ?? SALE_CUSTOMER_LINK_FAILED, { cause: error });
  }
}

export const saveSaleNote = (saleId: string, note: string | null, isPublic: boolean) =>
  callService<SaleRecord>(`/sales/${part(saleId)}/note`, { method: 'PATCH', body: { note, note_is_public: isPublic } });

export interface HistoryQuery {
  from?: string;
  to?: string;
  page?: number;
  pageSize?: number;
  sort?: string;
  dir?: 'asc' | 'desc';
}

export interface HistoryPage<Row> {
  rows: Row[];
  total: number;
  page: number;
  page_size: number;
}

export interface CustomerSaleRow {
  id: string;
  receipt_number: string;
  created_at: string;
  establishment_id: string;
  establishment_name: string;
  invoice_number: string | null;
  total_ttc_cents: number;
}

const PAGE_SIZE = 15;

/** A page of a customer's purchases or bookings; a failure reads as an empty page. */
async function historyPage<Row>(path: string, query: HistoryQuery): Promise<HistoryPage<Row>> {
  const page = query.page ?? 1;
  const pageSize = query.pageSize ?? PAGE_SIZE;
  const search = new URLSearchParams({ page: String(page), page_size: String(pageSize) });
  for (const [name, value] of [['from', query.from], ['to', query.to], ['sort', query.sort], ['dir', query.dir]] as const) if (value) search.set(name, value);
  try {
    return await callService<HistoryPage<Row>>(`${path}?${search}`);
  } catch {
    return { rows: [], total: 0, page, page_size: pageSize };
  }
}

export const customerSales = (customerId: string, query: HistoryQuery = {}) => historyPage<CustomerSaleRow>(`/sales/customer/${part(customerId)}`, query);

export const customerReservations = (customerId: string, query: HistoryQuery = {}) =>
  historyPage<Record<string, unknown>>(`/sales/customer/${part(customerId)}/reservations`, query);

/** The record kinds the global search finds on the service, each shown in its own group. */
export const SEARCH_HIT_KINDS = [
  'customer',
  'sale',
  'quote',
  'invoice',
  'invoice_avoir',
  'avoir',
  'stored_value',
  'product',
  'tracked_item',
  'supplier',
  'supplier_order',
  'stock_receipt',
  'stock_movement',
  'reservation',
  'supplier_invoice',
  'inventory',
  'closure',
  'cash_movement',
  'cheque_deposit',
  'team_member',
  'promo_code',
  'workshop_item',
  'work_order',
] as const;
export type GlobalSearchHitKind = (typeof SEARCH_HIT_KINDS)[number];

/** What the service's `/search` is asked with: trimmed text of 2 to 100 characters. */
export const SEARCH_QUERY_MIN = 2;
export const SEARCH_QUERY_MAX = 100;

export interface GlobalSearchHit {
  kind: GlobalSearchHitKind;
  id: string;
  title: string;
  subtitle: string | null;
}

/** The answer of `/search`: the hits, and per group whether it holds more than were sent. */
export interface GlobalSearchReply {
  hits: GlobalSearchHit[];
  truncated: Partial<Record<GlobalSearchHitKind, boolean>>;
}

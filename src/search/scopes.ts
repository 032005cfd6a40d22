import type { GlobalSearchHitKind } from '@tarvo/caisse-core';

/** The filters of the palette, in the order Tab walks them. */
export const SEARCH_SCOPES = ['all', 'documents', 'customers', 'catalogue', 'stock', 'workshop', 'navigation'] as const;
export type SearchScope = (typeof SEARCH_SCOPES)[number];

/** The scope each server hit falls in; local entries (pages, actions, screens, settings) are `navigation`. */
export const HIT_SCOPES: Record<GlobalSearchHitKind, Exclude<SearchScope, 'all'>> = {
  sale: 'documents', quote: 'documents', invoice: 'documents', invoice_avoir: 'documents', avoir: 'documents', stored_value: 'documents',
  reservation: 'documents', closure: 'documents', cash_movement: 'documents', cheque_deposit: 'documents',
  customer: 'customers', team_member: 'customers',
  product: 'catalogue', tracked_item: 'catalogue', promo_code: 'catalogue',
  supplier: 'stock', supplier_order: 'stock', stock_receipt: 'stock', stock_movement: 'stock', supplier_invoice: 'stock', inventory: 'stock',
  workshop_item: 'workshop', work_order: 'workshop',
};

/** The scope after (or, backwards, before) this one, wrapping at either end. */
export function stepScope(current: SearchScope, backwards: boolean): SearchScope {
  const at = SEARCH_SCOPES.indexOf(current);
  const count = SEARCH_SCOPES.length;
  return SEARCH_SCOPES[(at + (backwards ? count - 1 : 1)) % count]!;
}

export const inScope = (scope: SearchScope, of: Exclude<SearchScope, 'all'>): boolean => scope === 'all' || scope === of;

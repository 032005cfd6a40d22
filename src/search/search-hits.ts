import { SEARCH_HIT_KINDS, type GlobalSearchHit, type GlobalSearchHitKind, type GlobalSearchReply } from '@tarvo/caisse-core';
import type { RecordKind, RecordRef } from '../navigation/records.ts';
import type { Route } from '../navigation/routes.ts';

/** Where a hit opens: its record (on the record stack where the build shows it there), or a screen. */
export type HitTarget = { record: RecordRef } | { route: Route };

const RECORD_OF_HIT: Partial<Record<GlobalSearchHitKind, RecordKind>> = {
  customer: 'customer', sale: 'sale', quote: 'quote', invoice: 'invoice', invoice_avoir: 'invoice', avoir: 'stored_value',
  stored_value: 'stored_value', product: 'product', supplier: 'supplier', supplier_order: 'supplier_order', stock_receipt: 'receipt',
  stock_movement: 'stock_movement', reservation: 'reservation', supplier_invoice: 'supplier_invoice', inventory: 'inventory',
  cash_movement: 'cash_movement', cheque_deposit: 'cheque_deposit', promo_code: 'promo_code', workshop_item: 'object', work_order: 'work_order',
};

/** The list screen of each kind: where "more results" leads. */
export const HIT_LIST_ROUTES: Record<GlobalSearchHitKind, Route> = {
  customer: { screen: 'clients', view: 'liste' }, sale: { screen: 'journal' }, quote: { screen: 'devis' }, invoice: { screen: 'factures' },
  invoice_avoir: { screen: 'factures' }, avoir: { screen: 'avoirs' }, stored_value: { screen: 'avoirs' }, product: { screen: 'catalogue', view: 'liste' },
  tracked_item: { screen: 'catalogue', view: 'liste' }, supplier: { screen: 'approvisionnement', tab: 'suppliers' },
  supplier_order: { screen: 'approvisionnement', tab: 'orders' }, stock_receipt: { screen: 'approvisionnement', tab: 'receipts' },
  stock_movement: { screen: 'sorties' }, reservation: { screen: 'reservations' }, supplier_invoice: { screen: 'approvisionnement', tab: 'invoices' },
  inventory: { screen: 'inventaire' }, closure: { screen: 'clotures' }, cash_movement: { screen: 'mouvements' },
  cheque_deposit: { screen: 'cheques', tab: 'deposits' }, team_member: { screen: 'settings', section: 'users' },
  promo_code: { screen: 'settings', section: 'promo' }, workshop_item: { screen: 'atelier' }, work_order: { screen: 'atelier' },
};

export function hitTarget(hit: GlobalSearchHit): HitTarget {
  const record = RECORD_OF_HIT[hit.kind];
  if (record) return { record: { kind: record, id: hit.id } };
  if (hit.kind === 'team_member') return { route: { screen: 'settings', section: 'users', member: { kind: 'user', id: hit.id } } };
  return { route: HIT_LIST_ROUTES[hit.kind] };
}

const isHitKind = (kind: unknown): kind is GlobalSearchHitKind => typeof kind === 'string' && (SEARCH_HIT_KINDS as readonly string[]).includes(kind);

/** The reply as the palette shows it: hits of unknown kinds or shapes left out. */
export function readSearchReply(raw: unknown): GlobalSearchReply {
  const body = typeof raw === 'object' && raw !== null ? (raw as Record<string, unknown>) : {};
  const hits = (Array.isArray(body.hits) ? body.hits : []).flatMap((hit: unknown): GlobalSearchHit[] => {
    if (typeof hit !== 'object' || hit === null) return [];
    const { kind, id, title, subtitle } = hit as Record<string, unknown>;
    if (!isHitKind(kind) || typeof id !== 'string' || typeof title !== 'string') return [];
    return [{ kind, id, title, subtitle: typeof subtitle === 'string' ? subtitle : null }];
  });
  const truncated: GlobalSearchReply['truncated'] = {};
  if (typeof body.truncated === 'object' && body.truncated !== null) {
    for (const [kind, more] of Object.entries(body.truncated)) if (isHitKind(kind) && more === true) truncated[kind] = true;
  }
  return { hits, truncated };
}

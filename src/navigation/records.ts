import type { Route } from './routes.ts';

export const recordKinds = [
  'sale', 'entry', 'quote', 'reservation', 'cheque', 'cheque_deposit', 'receipt', 'supplier_invoice', 'supplier',
  'supplier_order', 'customer', 'product', 'invoice', 'platform_invoice', 'inventory', 'stock_movement', 'cash_movement',
  'promo_code', 'stored_value', 'object', 'work_order', 'special_order',
] as const;

export type RecordKind = (typeof recordKinds)[number];
export interface RecordRef {
  kind: RecordKind;
  id: string;
}

export const MAX_STACK = 8;

const isKind = (kind: string): kind is RecordKind => (recordKinds as readonly string[]).includes(kind);

const text = (route: Route, field: string) => {
  const value = route[field];
  return typeof value === 'string' && value !== '' ? value : null;
};

/** The record a route shows in full, when it shows one. */
export function recordOfRoute(route: Route): RecordRef | null {
  const ref = (kind: RecordKind, field: string): RecordRef | null => {
    const id = text(route, field);
    return id ? { kind, id } : null;
  };
  switch (route.screen) {
    case 'journal':
      return ref('sale', 'saleId') ?? ref('entry', 'entryId');
    case 'devis':
      return ref('quote', 'quoteId');
    case 'commandesClients':
      return ref('special_order', 'quoteId');
    case 'reservations':
      return ref('reservation', 'bookingId');
    case 'cheques':
      return ref('cheque_deposit', 'depositId') ?? (route.act === 'complete' ? ref('cheque', 'chequeId') : null);
    case 'sorties':
      return ref('receipt', 'receiptId') ?? ref('stock_movement', 'movementId');
    case 'mouvements':
      return ref('cash_movement', 'movementId');
    case 'approvisionnement':
      return ref('receipt', 'receiptId') ?? ref('supplier_invoice', 'supplierInvoiceId') ?? ref('supplier', 'supplierId') ?? ref('supplier_order', 'orderId');
    case 'clients':
      return route.view === 'detail' ? ref('customer', 'customerId') : null;
    case 'catalogue':
      return route.view === 'article' ? ref('product', 'productId') : null;
    case 'factures':
      return ref('invoice', 'invoiceId') ?? ref('platform_invoice', 'platformInvoiceId');
    case 'avoirs':
      return ref('stored_value', 'storedValueId');
    case 'inventaire':
      return ref('inventory', 'inventoryId');
    case 'atelier':
      return route.view === 'nouveau' ? null : (ref('work_order', 'workOrderId') ?? ref('object', 'objectId'));
    case 'entretien':
      return ref('object', 'objectId');
    default:
      return null;
  }
}

/** The route that opens a record in full. */
export function routeOfRecord({ kind, id }: RecordRef): Route {
  switch (kind) {
    case 'sale': return { screen: 'journal', saleId: id };
    case 'entry': return { screen: 'journal', entryId: id };
    case 'quote': return { screen: 'devis', quoteId: id };
    case 'special_order': return { screen: 'commandesClients', quoteId: id };
    case 'reservation': return { screen: 'reservations', bookingId: id };
    case 'cheque': return { screen: 'cheques', tab: 'cheques' };
    case 'cheque_deposit': return { screen: 'cheques', tab: 'deposits', depositId: id };
    case 'receipt': return { screen: 'approvisionnement', tab: 'receipts', receiptId: id };
    case 'supplier_invoice': return { screen: 'approvisionnement', tab: 'invoices', supplierInvoiceId: id };
    case 'supplier': return { screen: 'approvisionnement', tab: 'suppliers', supplierId: id };
    case 'supplier_order': return { screen: 'approvisionnement', tab: 'orders', orderId: id };
    case 'customer': return { screen: 'clients', view: 'detail', customerId: id };
    case 'product': return { screen: 'catalogue', view: 'article', productId: id };
    case 'invoice': return { screen: 'factures', invoiceId: id };
    case 'platform_invoice': return { screen: 'factures', platformInvoiceId: id };
    case 'inventory': return { screen: 'inventaire', inventoryId: id, step: 'recap' };
    case 'stock_movement': return { screen: 'sorties', movementId: id };
    case 'cash_movement': return { screen: 'mouvements', movementId: id };
    case 'promo_code': return { screen: 'settings', section: 'promo', promoCodeId: id };
    case 'stored_value': return { screen: 'avoirs', storedValueId: id };
    case 'object': return { screen: 'atelier', objectId: id };
    case 'work_order': return { screen: 'atelier', workOrderId: id };
  }
}

const sameRef = (a: RecordRef | null, b: RecordRef) => a !== null && a.kind === b.kind && a.id === b.id;

/** The stack in `s`: the last eight valid entries, without the route's own record. */
export function readStack(value: string | undefined, base: RecordRef | null = null): RecordRef[] {
  if (!value) return [];
  const stack: RecordRef[] = [];
  for (const entry of value.split(',')) {
    const colon = entry.indexOf(':');
    if (colon < 1) continue;
    const kind = entry.slice(0, colon);
    const id = entry.slice(colon + 1);
    if (!isKind(kind) || id === '' || id.includes(':')) continue;
    const ref = { kind, id };
    if (!sameRef(base, ref)) stack.push(ref);
  }
  return stack.slice(-MAX_STACK);
}

/** The value of `s`, or null to remove it; entries that would not read back are left out. */
export function writeStack(stack: readonly RecordRef[]): string | null {
  const entries = stack.filter(({ id }) => !id.includes(':') && !id.includes(',')).map(({ kind, id }) => `${kind}:${id}`);
  return entries.length > 0 ? entries.join(',') : null;
}

/** Opening a record already open cuts back to it; otherwise it goes on top, the oldest falling off past eight. */
export function openInStack(stack: readonly RecordRef[], ref: RecordRef): RecordRef[] {
  const found = stack.findIndex((entry) => sameRef(entry, ref));
  if (found >= 0) return stack.slice(0, found + 1);
  return [...stack, ref].slice(-MAX_STACK);
}

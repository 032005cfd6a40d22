import { changeKinds, type ChangeKind } from '@tarvo/caisse-core';
import type { QueryKey } from './query-keys.ts';

export { changeKinds, type ChangeKind };

export const isChangeKind = (kind: unknown): kind is ChangeKind => (changeKinds as readonly unknown[]).includes(kind);

/** A family, or one sub-family of it, for the current token; `except` leaves some sub-families out. */
export interface KeyTarget {
  family: string;
  sub?: string;
  except?: readonly string[];
}

const all = (...families: string[]): KeyTarget[] => families.map((family) => ({ family }));

const unitsGroup: KeyTarget[] = [
  ...all('tracked-items', 'tracked-items-unidentified', 'sellable-units'),
  { family: 'customer-holdings', sub: 'equipment' },
];
const catalogueGroup: KeyTarget[] = [
  ...all('products', 'product-search', 'categories', 'reorder', 'short-dated', 'expiry-alerts', 'dated-lots', 'product-sales'),
  ...unitsGroup,
  ...all('work-orders', 'work-order-detail', 'quotes', 'quote-detail', 'price-rules'),
];
const sessionGroup: KeyTarget[] = [
  { family: 'session', sub: 'current' },
  { family: 'journal' },
  { family: 'session', sub: 'cash-movements' },
  { family: 'session', sub: 'last-closed' },
];
const maintenanceWithoutPreviews: KeyTarget = { family: 'maintenance', except: ['plan-preview', 'schedule-preview'] };
const workOrderGroup: KeyTarget[] = [
  ...all('work-orders', 'work-order-detail'),
  maintenanceWithoutPreviews,
  { family: 'supplier-orders' },
  { family: 'workshop', sub: 'fleet-units' },
];
const cautionGroup: KeyTarget[] = [...all('booking-cautions', 'reservation-bookings'), ...sessionGroup];
const storedValueGroup: KeyTarget[] = all('stored-value', 'customer-holdings');
const onboardingState: KeyTarget = { family: 'onboarding', sub: 'state' };
const hubState: KeyTarget = { family: 'hub' };

/** What each change kind makes stale. `register.taken_over` refreshes nothing: it asks for a heartbeat. */
export const invalidationTable: Record<ChangeKind, readonly KeyTarget[]> = {
  'stock.changed': [...catalogueGroup, { family: 'journal' }, onboardingState, hubState],
  'catalogue.changed': [...catalogueGroup, onboardingState, hubState],
  'session.changed': [...sessionGroup, onboardingState],
  'quote.changed': all('quotes', 'quote-detail', 'work-order-detail', 'work-orders', 'supplier-orders'),
  'work_order.changed': workOrderGroup,
  'maintenance.changed': [maintenanceWithoutPreviews, { family: 'work-order-detail' }],
  'payment_tenders.changed': all('payment-tenders'),
  'establishment.changed': [onboardingState, ...all('me', 'establishment', 'attestation')],
  'stored_value.changed': storedValueGroup,
  'register.taken_over': [],
  'notification.created': all('notifications', 'attestation'),
  'vat_proof.changed': [...catalogueGroup, { family: 'journal' }],
  'caution.changed': cautionGroup,
  'appointment_request.changed': all('appointment-requests'),
  'receipt_draft.changed': all('stock-receipt-drafts', 'supplier-orders'),
  'document_reading.changed': all('document-readings'),
};

/** Whether a cached key falls under a target for this token (the token follows the family or its sub-word). */
export function targetCovers(target: KeyTarget, token: string, key: QueryKey): boolean {
  if (key[0] !== target.family) return false;
  const tokenAt = key[1] === token ? 1 : key[2] === token ? 2 : -1;
  if (tokenAt < 0) return false;
  const sub = tokenAt === 2 ? key[1] : undefined;
  if (target.sub !== undefined && sub !== target.sub) return false;
  return !(typeof sub === 'string' && target.except?.includes(sub));
}

/** Whether a change of one of these kinds makes a cached key stale. */
export function kindsCover(kinds: Iterable<ChangeKind>, token: string, key: QueryKey): boolean {
  for (const kind of kinds) if (invalidationTable[kind].some((target) => targetCovers(target, token, key))) return true;
  return false;
}

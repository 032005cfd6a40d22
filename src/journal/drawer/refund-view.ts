// What a refund entry shows: its credit note, reason, refunded lines and legs, read from the sealed payload.
import { schemeDisplayName, type JournalEntry } from '@tarvo/caisse-core';

export interface RefundLeg {
  method: string;
  amountCents: number;
  card: string | null;
  brand: string | null;
}

export interface RefundedItem {
  name: string;
  quantity: number;
  amountCents: number | null;
}

interface SealedLeg {
  method?: string;
  amount_cents?: number;
  brand?: string | null;
  last4?: string | null;
  payment_scheme?: string | null;
}

interface SealedRefund {
  lines?: { product_name?: string; name?: string; quantity?: number; amount_cents?: number }[];
  packs?: { name?: string; quantity?: number; amount_cents?: number }[];
  settlement?: { legs?: SealedLeg[]; trade_in_degraded?: boolean };
  reason?: { code?: string; note?: string | null };
}

const sealedOf = (refund: JournalEntry) => refund.payload as SealedRefund;

/** The refunded packs and lines; a refund that names none reads as one line for its whole amount. */
export function refundedItems(refund: JournalEntry): RefundedItem[] | null {
  const sealed = sealedOf(refund);
  const items = [
    ...(sealed.packs ?? []).map((pack) => ({ name: pack.name ?? '', quantity: pack.quantity ?? 1, amountCents: pack.amount_cents ?? null })),
    ...(sealed.lines ?? []).map((line) => ({ name: line.product_name ?? line.name ?? '', quantity: line.quantity ?? 1, amountCents: line.amount_cents ?? null })),
  ];
  return items.length > 0 ? items : null;
}

/** Legs as a refund or a correction of its legs seals them; the app a leg went back in is named by its scheme. */
export function legsShown(legs: unknown): RefundLeg[] {
  return (Array.isArray(legs) ? (legs as SealedLeg[]) : []).map((leg) => ({
    method: leg.method ?? 'other',
    amountCents: leg.amount_cents ?? 0,
    card: leg.brand || leg.last4 ? [leg.brand, leg.last4 && `•••• ${leg.last4}`].filter(Boolean).join(' ') : null,
    brand: leg.brand ?? (leg.payment_scheme ? (schemeDisplayName('app_payment', leg.payment_scheme) ?? leg.payment_scheme) : null),
  }));
}

export const refundLegs = (refund: JournalEntry): RefundLeg[] => legsShown(sealedOf(refund).settlement?.legs);

export const refundReason = (refund: JournalEntry) => {
  const reason = sealedOf(refund).reason;
  return reason?.code ? { code: reason.code, note: reason.note?.trim() || null } : null;
};

export const tradeInDegraded = (refund: JournalEntry) => sealedOf(refund).settlement?.trade_in_degraded === true;

// A refund's legs as its entry seals them, in the journal's words (the method each leg gave the
// money back by), and the payment method each leg reverses in the day's figures.

import type { RefundLeg } from '@tarvo/caisse-core';

interface Instrument {
  stored_value_id: string;
  kind: 'gift_card' | 'credit_note';
  code_last4: string | null;
}

export type SealedLeg =
  | ({ method: 'stored_value_restore'; amount_cents: number; fallback_for?: undefined } & Instrument)
  /** A spent instrument that can no longer be restored: its part goes to the credit note. */
  | { method: 'credit_note'; amount_cents: number; fallback_for: Instrument & { reason: string } }
  | { method: 'credit_note'; amount_cents: number; fallback_for?: undefined }
  /** The trade-in's share: kept by the shop (on the credit note), or one object given back or paid back in cash. */
  | { method: 'trade_in_return'; amount_cents: number; trade_in_id?: string; outcome?: 'give_back' | 'money'; fallback_for?: undefined }
  | { method: 'card'; amount_cents: number; pi_row_id: string; brand: string | null; last4: string | null; fallback_for?: undefined }
  | { method: 'card_manual'; amount_cents: number; fallback_for?: undefined }
  | { method: 'tender_manual'; amount_cents: number; payment_scheme: string; fallback_for?: undefined }
  | { method: 'cash'; amount_cents: number; fallback_for?: undefined };

export function sealedLegOf(leg: RefundLeg): SealedLeg {
  switch (leg.leg) {
    case 'restore':
      return { method: 'stored_value_restore', amount_cents: leg.amount_cents, stored_value_id: leg.stored_value_id, kind: leg.kind, code_last4: leg.code_last4 };
    case 'restore_fallback':
      return { method: 'credit_note', amount_cents: leg.amount_cents, fallback_for: { stored_value_id: leg.stored_value_id, kind: leg.kind, code_last4: leg.code_last4, reason: leg.reason } };
    case 'trade_in':
      return { method: 'trade_in_return', amount_cents: leg.amount_cents };
    case 'card_back':
      return { method: 'card', amount_cents: leg.amount_cents, pi_row_id: leg.pi_row_id, brand: leg.brand, last4: leg.last4 };
    case 'card_manual':
      return { method: 'card_manual', amount_cents: leg.amount_cents };
    case 'tender_manual':
      return { method: 'tender_manual', amount_cents: leg.amount_cents, payment_scheme: leg.payment_scheme };
    case 'cash_back':
      return { method: 'cash', amount_cents: leg.amount_cents };
    case 'credit_note':
      return { method: 'credit_note', amount_cents: leg.amount_cents };
  }
}

/** The legs that end on the credit note the refund issues: its own part, blocked instruments' and the trade-in's share of the objects the shop keeps. */
export const creditNoteCentsOf = (legs: readonly SealedLeg[]) =>
  legs.filter((leg) => leg.method === 'credit_note' || (leg.method === 'trade_in_return' && !leg.outcome)).reduce((sum, leg) => sum + leg.amount_cents, 0);

/** Whether a leg is money out of the drawer: a cash leg, or a traded-in object's share paid back. */
export const leavesDrawer = (leg: SealedLeg) => leg.method === 'cash' || (leg.method === 'trade_in_return' && leg.outcome === 'money');

/** The payment a leg gives back, as the day's figures name methods. */
function paymentOf(leg: SealedLeg): { method: string; payment_scheme?: string } {
  switch (leg.method) {
    case 'stored_value_restore':
      return { method: leg.kind };
    case 'trade_in_return':
      return { method: leg.outcome === 'money' ? 'cash' : 'trade_in' };
    case 'card':
      return { method: 'card_stripe' };
    case 'card_manual':
      return { method: 'card' };
    case 'tender_manual':
      return { method: 'app_payment', payment_scheme: leg.payment_scheme };
    default:
      return { method: leg.method };
  }
}

/** The refund's payments, signed as money going out, one per leg, and their totals by method. */
export function refundPaymentsOf(legs: readonly SealedLeg[]) {
  const payments = legs.map((leg) => ({ ...paymentOf(leg), amount_cents: -leg.amount_cents }));
  const totals = new Map<string, number>();
  for (const payment of payments) totals.set(payment.method, (totals.get(payment.method) ?? 0) + payment.amount_cents);
  return { payments, payments_by_method: [...totals].map(([method, amount_cents]) => ({ method, amount_cents })) };
}

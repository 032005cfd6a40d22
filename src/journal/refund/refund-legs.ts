// How a refund's legs read: the plan's before sending, the sealed legs once recorded.
import type { RefundLeg } from '@tarvo/caisse-core';
import { brandOf, type FormText } from './refund-form-state.ts';
import type { SettledLeg } from './refund.api.ts';

/** The plan's legs in the methods the sealed legs are named by, whose labels the drawer already has. */
const SEALED_METHOD: Record<RefundLeg['leg'], SettledLeg['method']> = {
  restore: 'stored_value_restore',
  restore_fallback: 'credit_note',
  trade_in: 'trade_in_return',
  card_back: 'card',
  card_manual: 'card_manual',
  tender_manual: 'tender_manual',
  cash_back: 'cash',
  credit_note: 'credit_note',
};

/** A card as the cashier recognises it: its brand and last digits. */
export const cardName = (brand: string | null | undefined, last4: string | null | undefined): string => [brand, last4 && `•••• ${last4}`].filter(Boolean).join(' ');

export const settledLegText = (leg: SettledLeg): FormText => ({
  key: `journal.drawer_leg_${leg.method}`,
  values: { card: cardName(leg.brand, leg.last4), brand: brandOf(leg.payment_scheme ?? null) },
});

export const plannedLegText = (leg: RefundLeg): FormText =>
  settledLegText({
    method: SEALED_METHOD[leg.leg],
    amount_cents: leg.amount_cents,
    ...(leg.leg === 'card_back' ? { brand: leg.brand, last4: leg.last4 } : {}),
    ...(leg.leg === 'tender_manual' ? { payment_scheme: leg.payment_scheme } : {}),
  });

/** Cash the cashier hands over: the cash legs of the settlement. */
export const cashToHand = (legs: readonly SettledLeg[]): number => legs.filter((leg) => leg.method === 'cash').reduce((total, leg) => total + leg.amount_cents, 0);

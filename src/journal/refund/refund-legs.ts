// How a refund's legs read: the plan's before sending, the settlement's once recorded.
import type { RefundLeg } from '@tarvo/caisse-core';
import { brandOf, type FormText } from './refund-form-state.ts';

const LEG_KEYS: Record<RefundLeg['leg'], string> = {
  restore: 'journal.drawer_leg_stored_value_restore',
  restore_fallback: 'journal.drawer_leg_credit_note',
  trade_in: 'journal.drawer_leg_trade_in_return',
  card_back: 'journal.drawer_leg_card',
  card_manual: 'journal.drawer_leg_card_manual',
  tender_manual: 'journal.drawer_leg_tender_manual',
  cash_back: 'journal.drawer_leg_cash',
  credit_note: 'journal.drawer_leg_credit_note',
};

/** A card as the cashier recognises it: its brand and last digits. */
export const cardName = (brand: string | null, last4: string | null): string => [brand, last4 && `•••• ${last4}`].filter(Boolean).join(' ');

export function legText(leg: RefundLeg): FormText {
  if (leg.leg === 'card_back') return { key: LEG_KEYS.card_back, values: { card: cardName(leg.brand, leg.last4) } };
  if (leg.leg === 'tender_manual') return { key: LEG_KEYS.tender_manual, values: { brand: brandOf(leg.payment_scheme) } };
  return { key: LEG_KEYS[leg.leg] };
}

/** Cash the cashier hands over: the cash legs of the settlement. */
export const cashToHand = (legs: readonly RefundLeg[]): number => legs.filter((leg) => leg.leg === 'cash_back').reduce((total, leg) => total + leg.amount_cents, 0);

import { GIFT_CARD_MAX_VALIDITY_MONTHS, giftCardValidityEnd } from '@tarvo/caisse-core';

export type ExtendRefusal = 'missing' | 'not_later' | 'past' | 'too_long';

/**
 * Why a new end day cannot be given to a card, or null: it must be given, come after the current
 * end, not be past, and keep the card within its longest life counted from its issue day.
 */
export function extendRefusal(card: { readonly expires_at: string | null; readonly issued_on: string }, day: string, today: string): ExtendRefusal | null {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(day)) return 'missing';
  if (card.expires_at !== null && day <= card.expires_at) return 'not_later';
  if (day < today) return 'past';
  if (day > giftCardValidityEnd(card.issued_on, GIFT_CARD_MAX_VALIDITY_MONTHS)) return 'too_long';
  return null;
}

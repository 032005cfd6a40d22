// The gift cards a ticket sells: what the tile accepts, what flags a card already on the ticket,
// and the card line itself.

import { GIFT_CARD_AMOUNTS, GIFT_CARD_MAX_VALIDITY_MONTHS, giftCardValidityEnd, normaliseStoredValueCode, type CurrencyCode, type ProductRecord } from '@tarvo/caisse-core';
import { addArticle, type CartResult } from '../ticket/cart.ts';
import type { CartLine, GiftCardIssue, TicketState } from '../ticket/ticket-state.ts';

export type GiftCardEntryFault = 'zero' | 'too_much' | 'past' | 'too_far';

export interface GiftCardEntry {
  readonly amountCents: number;
  /** The card's end day (YYYY-MM-DD). */
  readonly expiresOn: string;
}

/** Why the tile refuses a card, or null; the amount before the end day. */
export function giftCardEntryFault(entry: GiftCardEntry, today: string, currency: CurrencyCode): GiftCardEntryFault | null {
  if (entry.amountCents <= 0) return 'zero';
  if (entry.amountCents > GIFT_CARD_AMOUNTS[currency].ceiling) return 'too_much';
  if (entry.expiresOn < today) return 'past';
  if (entry.expiresOn > giftCardValidityEnd(today, GIFT_CARD_MAX_VALIDITY_MONTHS)) return 'too_far';
  return null;
}

export type GiftCardLineFlag = 'not_sold' | 'expired';

/** What is wrong with a card already on the ticket: every card when the shop sells none, else one whose end day has passed. */
export function giftCardLineFlag(card: GiftCardIssue, shop: { readonly today: string; readonly sellsGiftCards: boolean }): GiftCardLineFlag | null {
  if (!shop.sellsGiftCards) return 'not_sold';
  if (card.expiresOn !== null && card.expiresOn < shop.today) return 'expired';
  return null;
}

/** A card on the ticket is flagged: the ticket is not paid until it is set right or removed. */
export const giftCardLinesRefused = (cart: readonly Pick<CartLine, 'giftCard'>[], shop: { readonly today: string; readonly sellsGiftCards: boolean } | null) =>
  shop !== null && cart.some((line) => line.giftCard && giftCardLineFlag(line.giftCard, shop) !== null);

export const sellsGiftCard = (cart: readonly Pick<CartLine, 'giftCard'>[]) => cart.some((line) => Boolean(line.giftCard));

/** A card line: the shop's gift-card article at the card's value, on a line of its own. */
export function addGiftCard(
  ticket: TicketState,
  article: ProductRecord,
  entry: GiftCardEntry,
  extra: { readonly physicalCode: string | null; readonly customerId: string | null; readonly key: string },
): CartResult {
  const physicalCode = extra.physicalCode?.trim() ? normaliseStoredValueCode(extra.physicalCode) : null;
  const giftCard: GiftCardIssue = { expiresOn: entry.expiresOn, physicalCode, customerId: extra.customerId };
  const added = addArticle(ticket, article, null, { key: extra.key, giftCard });
  if (!added.ok) return added;
  const cart = added.ticket.cart.map((line) => (line.key === extra.key ? { ...line, unit_ttc_cents: entry.amountCents } : line));
  return { ok: true, ticket: { ...added.ticket, cart } };
}

/** The card a line sells, as the sale sends it. */
export const wireGiftCard = (card: GiftCardIssue) => ({ stored_value: { expires_on: card.expiresOn, physical_code: card.physicalCode, customer_id: card.customerId } });

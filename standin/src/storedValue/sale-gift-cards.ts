// Gift cards sold on a sale: each card line names the shop's gift-card article, is checked against
// the shop's rules and the printed card it activates, and becomes an active card in the sale's
// transaction. The till's amount is the card's value; its rate is always 0 and it takes no reduction.

import { GIFT_CARD_AMOUNTS, GIFT_CARD_MAX_VALIDITY_MONTHS, giftCardValidityEnd, maskedStoredValueCode, normaliseStoredValueCode, storedValueCodeLast4, type CurrencyCode } from '@tarvo/caisse-core';
import { randomUUID } from 'node:crypto';
import { customerOf } from '../customers/customers.ts';
import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import { ApiError } from '../http/errors.ts';
import type { ComponentLineBody, SaleBody, SaleLineBody } from '../sales/sale-body.ts';
import { issueStoredValue, storedValueByCode, type StoredValueRow } from './stored-values.ts';

const GIFT_CARD_ARTICLE = 'system_gift_card';

/** The shop's gift-card article, which every card line sells. */
export function giftCardArticleId(db: Db, establishmentId: string): string | null {
  return giftCardArticleOf(db, establishmentId)?.id ?? null;
}

function giftCardArticleOf(db: Db, establishmentId: string): { id: string; retired: boolean } | null {
  const row = db.prepare('SELECT id, archived_at FROM products WHERE establishment_id = ? AND system_kind = ?').get(establishmentId, GIFT_CARD_ARTICLE) as
    | { id: string; archived_at: string | null }
    | undefined;
  return row ? { id: row.id, retired: row.archived_at !== null } : null;
}

/** Gives a shop its gift-card article once; a later call finds it. */
export function seedGiftCardArticle(db: Db, establishmentId: string, at: string): string {
  const known = giftCardArticleId(db, establishmentId);
  if (known) return known;
  const id = randomUUID();
  db.prepare(
    `INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, for_sale, is_system, system_kind, created_at, updated_at)
     VALUES (?, ?, 'service', 'Carte cadeau', NULL, 0, NULL, 1, 1, ?, ?, ?)`,
  ).run(id, establishmentId, GIFT_CARD_ARTICLE, at, at);
  return id;
}

export interface GiftCardSale {
  /** The card's line among the sale's lines. */
  readonly lineIndex: number;
  readonly amountCents: number;
  readonly expiresOn: string;
  readonly customerId: string | null;
  /** The printed card this sale activates, and the code the cashier typed for it. */
  readonly printed: { readonly card: StoredValueRow; readonly code: string } | null;
}

export interface GiftCardSaleContext {
  readonly establishmentId: string;
  readonly currency: CurrencyCode;
  readonly today: string;
}

function shopRules(db: Db, establishmentId: string) {
  const row = db.prepare('SELECT gift_card_validity_months, sells_gift_cards FROM establishments WHERE id = ?').get(establishmentId) as { gift_card_validity_months: number; sells_gift_cards: number };
  return { validityMonths: row.gift_card_validity_months, sells: row.sells_gift_cards === 1 };
}

const isDay = (day: string) => /^\d{4}-\d{2}-\d{2}$/.test(day) && new Date(`${day}T00:00:00Z`).toISOString().startsWith(day);

function printedCardOf(db: Db, establishmentId: string, typed: string, amountCents: number, taken: Set<string>) {
  const code = normaliseStoredValueCode(typed);
  const card = storedValueByCode(db, establishmentId, code);
  if (!card || card.kind !== 'gift_card') throw new ApiError(404, 'GIFT_CARD_NOT_FOUND');
  if (card.state === 'active' || taken.has(card.id)) throw new ApiError(409, 'GIFT_CARD_ALREADY_ACTIVE');
  if (card.state !== 'inactive' || card.batch_id === null) throw new ApiError(409, 'GIFT_CARD_NOT_ACTIVATABLE');
  const batch = db.prepare('SELECT fixed_amount_cents FROM stored_value_batches WHERE id = ?').get(card.batch_id) as { fixed_amount_cents: number | null } | undefined;
  if (batch?.fixed_amount_cents != null && batch.fixed_amount_cents !== amountCents) throw new ApiError(422, 'GIFT_CARD_AMOUNT_FIXED');
  taken.add(card.id);
  return { card, code };
}

/** What a sale or its precheck says of the ticket that gift cards are checked against. */
export interface GiftCardTicket {
  readonly lines: readonly (SaleLineBody | ComponentLineBody)[];
  readonly adjustments?: SaleBody['adjustments'];
  readonly reservation_order_id?: string | null;
  readonly quote_id?: string | null;
}

/** A card settles nothing: it is sold on a ticket of its own, never with a booking's balance or a quote's deposit. */
function contextRefusal(ticket: GiftCardTicket): ApiError | null {
  if (ticket.reservation_order_id) return new ApiError(422, 'GIFT_CARD_ON_RESERVATION');
  if (ticket.quote_id) return new ApiError(422, 'GIFT_CARD_ON_CONTEXT');
  return null;
}

/**
 * The gift cards a sale sells, one per card line, refused as the till's refusal table reads them.
 * A card line is a line of the shop's gift-card article with its card: one without the other is
 * refused, and so is a card on the article once the shop retired it. The precheck asks the same.
 */
export function checkSaleGiftCards(db: Db, ticket: GiftCardTicket, context: GiftCardSaleContext): GiftCardSale[] {
  const article = giftCardArticleOf(db, context.establishmentId);
  const lines = ticket.lines.flatMap((line, lineIndex) => ('unit_ttc_cents' in line ? [{ line, lineIndex }] : []));
  const cardLines = lines.filter(({ line }) => line.stored_value || line.product_id === article?.id);
  if (cardLines.length === 0) return [];
  const rules = shopRules(db, context.establishmentId);
  const latest = giftCardValidityEnd(context.today, GIFT_CARD_MAX_VALIDITY_MONTHS);
  const taken = new Set<string>();
  return cardLines.map(({ line, lineIndex }) => {
    if (line.product_id !== article?.id || !line.stored_value) throw new ApiError(422, 'GIFT_CARD_ON_NON_ANCHOR');
    if (article.retired) throw new ApiError(409, 'GIFT_CARD_CATEGORY_RETIRED');
    const onContext = contextRefusal(ticket);
    if (onContext) throw onContext;
    if (!rules.sells) throw new ApiError(409, 'GIFT_CARDS_NOT_SOLD_HERE');
    if (line.quantity !== 1) throw new ApiError(422, 'GIFT_CARD_QUANTITY_INVALID');
    // A ticket-wide reduction would be spread over the card too: a card is sold at its value.
    if (line.line_discount || line.manual_price || (ticket.adjustments?.length ?? 0) > 0) throw new ApiError(422, 'GIFT_CARD_NOT_DISCOUNTABLE');
    const amountCents = line.unit_ttc_cents;
    if (amountCents <= 0 || amountCents > GIFT_CARD_AMOUNTS[context.currency].ceiling) throw new ApiError(422, 'GIFT_CARD_AMOUNT_INVALID');
    const { expires_on, physical_code, customer_id } = line.stored_value;
    const expiresOn = expires_on ?? giftCardValidityEnd(context.today, rules.validityMonths);
    if (!isDay(expiresOn) || expiresOn < context.today || expiresOn > latest) throw new ApiError(422, 'GIFT_CARD_EXPIRY_INVALID');
    const customerId = customer_id ?? null;
    if (customerId !== null && !customerOf(db, context.establishmentId, customerId)) throw new ApiError(404, 'GIFT_CARD_CUSTOMER_UNKNOWN');
    const printed = physical_code ? printedCardOf(db, context.establishmentId, physical_code, amountCents, taken) : null;
    return { lineIndex, amountCents, expiresOn, customerId, printed };
  });
}

/** The precheck's view: the first refusal of the ticket's card lines, as the sale would give it. */
export function giftCardBlockerOf(db: Db, ticket: GiftCardTicket, context: GiftCardSaleContext): { code: string } | null {
  try {
    checkSaleGiftCards(db, ticket, context);
    return null;
  } catch (error) {
    if (error instanceof ApiError) return { code: error.code };
    throw error;
  }
}

/** The lines that sell stored value, which are no article sold: figures and margins leave them out. */
export const storedValueLinesOf = (cards: readonly GiftCardSale[]): ReadonlySet<number> => new Set(cards.map((card) => card.lineIndex));

export interface GiftCardRecord {
  readonly signingKey: Buffer;
  readonly establishmentId: string;
  readonly saleId: string;
  readonly operatorUserId: string;
  readonly at: string;
}

/**
 * Makes each card active with its value and end day: a printed card by its own record (a sale
 * that activated it first leaves this one refused), any other card as a new one with a fresh code.
 * The codes are answered once, for the slips.
 */
export function issueSaleGiftCards(db: Db, cards: readonly GiftCardSale[], record: GiftCardRecord) {
  return cards.map(({ amountCents, expiresOn, customerId, printed }) => {
    let issued: { id: string; code: string };
    if (printed) {
      const activated = db
        .prepare(
          `UPDATE stored_values SET state = 'active', initial_amount_cents = ?, balance_cents = ?, expires_on = ?, customer_id = ?, sale_id = ?, issued_at = ?
           WHERE id = ? AND state = 'inactive'`,
        )
        .run(amountCents, amountCents, expiresOn, customerId, record.saleId, record.at, printed.card.id);
      if (activated.changes !== 1) throw new ApiError(409, 'GIFT_CARD_ALREADY_ACTIVE');
      issued = { id: printed.card.id, code: printed.code };
    } else {
      issued = issueStoredValue(db, record.signingKey, {
        establishmentId: record.establishmentId, kind: 'gift_card', amountCents, state: 'active', issuedAt: record.at, expiresOn, customerId, saleId: record.saleId,
      });
    }
    db.prepare('INSERT INTO stored_value_movements (id, stored_value_id, kind, amount_cents, sale_id, operator_user_id, at) VALUES (?, ?, ?, ?, ?, ?, ?)').run(
      orderedId(), issued.id, 'issued', amountCents, record.saleId, record.operatorUserId, record.at,
    );
    return { id: issued.id, code: issued.code, code_last4: storedValueCodeLast4(issued.code), amount_cents: amountCents, expires_at: expiresOn, customer_id: customerId };
  });
}

/** The sale's reply as a repeat answers it: the codes are handed over once and kept only sealed. */
export function withMaskedGiftCards<T extends { issued_gift_cards: readonly { code: string; code_last4: string }[] }>(sale: T): T {
  return { ...sale, issued_gift_cards: sale.issued_gift_cards.map((card) => ({ ...card, code: maskedStoredValueCode('gift_card', card.code_last4) })) };
}

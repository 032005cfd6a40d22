// From a refused sale to the text the cashier reads. Codes are found anywhere in the error text;
// the tables are read in order and the first match wins.

import { paymentMethodLabel, schemeDisplayName, vatRefusalOfCode } from '@tarvo/caisse-core';
import { codeMatches, errorMessage, type CodeRow } from '../../errors/code-table.ts';
import { sharedErrorRows } from '../../errors/shared-errors.ts';
import { ServiceAnswerError } from '../../services/remote-call.ts';
import { tradeInErrorText } from '../trade-in/trade-in-errors.ts';

const rows = (key: string, ...codes: string[]): CodeRow[] => codes.map((code) => ({ code, key }));

const generalRows: readonly CodeRow[] = [
  ...rows('balance.error_line_required', 'BALANCE_LINE_REQUIRED', 'BALANCE_LINE_DUPLICATE'),
  ...rows('quote.deposit_error_split_changed', 'DEPOSIT_SPLIT_MISMATCH'),
  ...rows('quote.error_changed_during_payment', 'QUOTE_CHANGED_DURING_PAYMENT'),
  ...rows('quote.error_not_approved', 'QUOTE_NOT_APPROVED'),
  ...rows('quote.error_to_order', 'QUOTE_LINE_TO_ORDER'),
  ...rows('caisse.object_refused_stock', 'SERVICED_ITEM_IS_STOCK'),
  ...rows('caisse.object_refused_gone', 'SERVICED_ITEM_GONE'),
  ...rows('caisse.object_without_service', 'SERVICED_ITEM_NEEDS_A_SERVICE'),
  ...rows('caisse.object_unavailable', 'SERVICED_ITEM_WORKSHOP_RIGHT_REQUIRED', 'TRACKED_ITEM_NOT_FOUND'),
  ...rows('caisse.error_no_session', 'NO_OPEN_SESSION'),
  ...rows('caisse.error_insufficient_stock', 'INSUFFICIENT_STOCK'),
  ...rows('caisse.error_payment_total_mismatch', 'PAYMENT_TOTAL_MISMATCH'),
  ...rows('caisse.error_variant_archived', 'VARIANT_ARCHIVED'),
  ...rows('caisse.error_variant_required', 'VARIANT_REQUIRED'),
  ...rows('caisse.error_vat_rate_missing', 'PRODUCT_VAT_RATE_MISSING'),
  // The service holds the operator to the same ceiling as the till does.
  ...rows('caisse.payment_blocked_discount', 'DISCOUNT_EXCEEDS_CAP', 'DISCOUNT_FORBIDDEN'),
  // A pack whose article changed since it was put together: it must be taken off and built again.
  ...rows('caisse.error_pack_stale', 'PACK_STALE'),
];

const priceRuleRows: readonly CodeRow[] = [
  ...rows('caisse.error_price_rule_ineligible', 'PRICE_RULE_ON_INELIGIBLE_LINE'),
  ...rows('caisse.error_till_too_old_for_price_rules', 'TILL_TOO_OLD_FOR_PRICE_RULES'),
];

export const promoRows: readonly CodeRow[] = [
  ...rows('caisse.promo_refused_archived', 'PROMO_CODE_ARCHIVED'),
  ...rows('caisse.promo_refused_expired', 'PROMO_CODE_EXPIRED'),
  ...rows('caisse.promo_refused_not_yet_valid', 'PROMO_CODE_NOT_YET_VALID'),
  ...rows('caisse.promo_refused_max_uses', 'PROMO_CODE_MAX_USES_REACHED'),
  ...rows('caisse.promo_refused_below_minimum', 'PROMO_CODE_BELOW_MINIMUM_CART'),
  ...rows('caisse.promo_refused_missing', 'PROMO_CODE_NOT_FOUND'),
];

export const storedValueRows: readonly CodeRow[] = [
  ...rows('caisse.credit_note_refused_insufficient', 'CREDIT_NOTE_INSUFFICIENT_BALANCE'),
  ...rows('caisse.credit_note_refused_missing', 'CREDIT_NOTE_NOT_FOUND', 'CREDIT_NOTE_NOT_ACTIVE'),
  ...rows('caisse.credit_note_refused_customer', 'CREDIT_NOTE_CUSTOMER_MISMATCH'),
  ...rows('caisse.credit_note_refused_no_code', 'CREDIT_NOTE_CODE_REQUIRED'),
  ...rows('caisse.gift_card_refused_balance', 'GIFT_CARD_INSUFFICIENT_BALANCE'),
  ...rows('caisse.gift_card_refused_unusable', 'GIFT_CARD_NOT_FOUND', 'GIFT_CARD_INACTIVE', 'GIFT_CARD_NOT_ACTIVE', 'GIFT_CARD_EXPIRED', 'STORED_VALUE_NOT_FOUND', 'STORED_VALUE_KIND_MISMATCH'),
  ...rows('caisse.gift_card_refused_customer_unknown', 'GIFT_CARD_CUSTOMER_UNKNOWN'),
  ...rows('caisse.gift_card_refused_customer', 'GIFT_CARD_CUSTOMER_MISMATCH'),
  ...rows('caisse.gift_card_refused_no_code', 'GIFT_CARD_CODE_REQUIRED'),
  ...rows('caisse.gift_card_refused_stored_value', 'GIFT_CARD_PAID_WITH_STORED_VALUE'),
  ...rows('caisse.gift_card_refused_amount_fixed', 'GIFT_CARD_AMOUNT_FIXED'),
  ...rows('caisse.gift_card_refused_amount', 'GIFT_CARD_AMOUNT_INVALID', 'GIFT_CARD_QUANTITY_INVALID'),
  ...rows('caisse.gift_card_refused_discount', 'GIFT_CARD_NOT_DISCOUNTABLE'),
  ...rows('caisse.gift_card_refused_expiry', 'GIFT_CARD_EXPIRY_INVALID'),
  ...rows('caisse.gift_card_refused_context', 'GIFT_CARD_ON_RESERVATION', 'GIFT_CARD_ON_CONTEXT'),
  ...rows('caisse.gift_card_refused_not_sold', 'GIFT_CARDS_NOT_SOLD_HERE'),
  ...rows('caisse.gift_card_refused_already_active', 'GIFT_CARD_ALREADY_ACTIVE'),
  ...rows('caisse.gift_card_refused_not_activatable', 'GIFT_CARD_NOT_ACTIVATABLE'),
  ...rows('caisse.gift_card_refused_category', 'GIFT_CARD_ON_NON_ANCHOR', 'GIFT_CARD_CATEGORY_RETIRED'),
  ...rows('caisse.gift_card_refused_busy', 'STORED_VALUE_BUSY'),
  // Any other gift-card code: after every named one, so a longer code is never shadowed.
  ...rows('caisse.gift_card_refused_unknown', 'GIFT_CARD_'),
];

export const unitRows: readonly CodeRow[] = [
  ...rows('caisse.unit_refused_taken', 'SALE_UNIT_NOT_AVAILABLE'),
  ...rows('caisse.unit_refused_duplicate', 'SALE_UNIT_DUPLICATE_IN_REQUEST'),
  ...rows('caisse.unit_refused_required', 'SALE_UNIT_REQUIRED'),
  ...rows('caisse.unit_refused_count', 'SALE_UNIT_COUNT_MISMATCH'),
  ...rows('caisse.unit_refused_wrong_article', 'SALE_UNIT_WRONG_ARTICLE'),
  ...rows('caisse.unit_refused_marking_taken', 'TRACKED_ITEM_FNUCI_TAKEN'),
  ...rows('caisse.unit_refused_marking_planned', 'SALE_UNIT_MARKING_PLANNED'),
  ...rows('caisse.unit_refused_marking_unexpected', 'SALE_UNIT_MARKING_UNEXPECTED'),
  ...rows('caisse.unit_refused_marking', 'SALE_UNIT_MARKING_REQUIRED'),
  ...rows('caisse.unit_refused_promised_sale', 'SALE_UNIT_PROMISED'),
  ...rows('caisse.unit_refused_disagree', 'SALE_LINE_UNITS_DISAGREE'),
  ...rows('caisse.unit_refused_margin_cost', 'SALE_MARGIN_COST_MISSING'),
  ...rows('caisse.unit_refused_owner', 'MARKED_UNIT_OWNER_INCOMPLETE'),
];

const schemeRows: readonly CodeRow[] = [
  ...rows('caisse.scheme_refused_exact_amount', 'RECEIVED_CENTS_NOT_TENDERABLE'),
  ...rows('caisse.scheme_refused_retired', 'PAYMENT_SCHEME_RETIRED'),
  ...rows('caisse.scheme_refused_unknown', 'PAYMENT_SCHEME_'),
];

/** A booking's balance is matched as a whole code, and only while the ticket settles a booking. */
const balanceRows: readonly CodeRow[] = [
  ...rows('balance.error_cancelled', 'ORDER_CANCELLED'),
  ...rows('balance.error_already_settled', 'ORDER_ALREADY_SETTLED'),
  ...rows('balance.error_changed', 'BALANCE_CHANGED'),
  ...rows('balance.error_amount_mismatch', 'BALANCE_AMOUNT_MISMATCH'),
  ...rows('balance.error_platform_payment_pending', 'BOOKING_PLATFORM_PAYMENT_PENDING'),
  ...rows('balance.error_vat_rate_unknown', 'BOOKING_VAT_RATE_UNKNOWN'),
];

export interface SaleRefusal {
  readonly key: string;
  readonly values?: Record<string, string>;
  /** The rules moved: the till reprices before the cashier tries again. */
  readonly reprice: boolean;
  /** No answer says whether the sale was recorded: the ticket stays locked under its key. */
  readonly outcomeUnknown: boolean;
}

/** The names a stale-price refusal carries (`{"lines":[{"product_name":...}]}` after the code). */
function staleNames(message: string): string[] {
  const json = message.slice(message.indexOf('{'));
  try {
    const lines = (JSON.parse(json) as { lines?: { product_name?: unknown }[] }).lines ?? [];
    return lines.map((line) => line.product_name).filter((name): name is string => typeof name === 'string' && name !== '');
  } catch {
    return [];
  }
}

/**
 * The tenders a sale was refused for because the shop no longer offers them (`method:slug` keys
 * after the code), each by its scheme's name, else its method's.
 */
function notEnabledNames(message: string, language: string): string[] {
  const detail = message.slice(message.indexOf('PAYMENT_SCHEME_NOT_ENABLED') + 'PAYMENT_SCHEME_NOT_ENABLED'.length).replace(/^:\s*/, '');
  return detail
    .split(',')
    .map((key) => key.trim())
    .filter((key) => /^[a-z_]+:[a-z0-9_]*$/.test(key))
    .map((key) => {
      const [method, slug] = key.split(':') as [string, string];
      return (slug && schemeDisplayName(method, slug)) || paymentMethodLabel(method, language);
    });
}

const firstKey = (message: string, table: readonly CodeRow[], match: 'contains' | 'exact' = 'contains') =>
  table.find((row) => codeMatches(message, row.code, match))?.key;

/** The text of a gift-card refusal the precheck names, from the sale's stored-value table. */
export const giftCardRefusalKey = (code: string) => firstKey(code, storedValueRows) ?? 'caisse.gift_card_refused_unknown';

const refused = (key: string, values?: Record<string, string>, reprice = false): SaleRefusal => ({ key, ...(values ? { values } : {}), reprice, outcomeUnknown: false });

export interface RefusalContext {
  /** The ticket settles a booking's balance. */
  readonly settlesBooking: boolean;
  /** The request went again after an attempt whose outcome is unknown. */
  readonly resent: boolean;
  /** The interface's language, for the names of the tenders a refusal lists. */
  readonly language?: string;
}

const unknownOutcome = (key = 'caisse.sale_outcome_unknown'): SaleRefusal => ({ key, reprice: false, outcomeUnknown: true });

/** A refusal from the sale's own tables: the service looked at this sale and recorded nothing. */
function saleTableRefusal(message: string, settlesBooking: boolean, language: string): SaleRefusal | null {
  const balanceKey = settlesBooking ? firstKey(message, balanceRows, 'exact') : undefined;
  if (balanceKey) return refused(balanceKey);
  const general = firstKey(message, generalRows);
  if (general) return refused(general);
  const vatReason = vatRefusalOfCode(message);
  if (vatReason) return refused(`vat.refusal_${vatReason}`);
  if (codeMatches(message, 'PRICE_RULE_STALE', 'contains')) {
    const names = staleNames(message);
    return names.length > 0 ? refused('caisse.error_price_rule_stale', { articles: names.join(', ') }, true) : refused('caisse.error_price_rule_stale_unnamed', undefined, true);
  }
  if (codeMatches(message, 'PAYMENT_SCHEME_NOT_ENABLED', 'contains')) return refused('caisse.scheme_refused_not_enabled', { schemes: notEnabledNames(message, language).join(', ') });
  const key = firstKey(message, priceRuleRows) ?? firstKey(message, promoRows) ?? firstKey(message, storedValueRows) ?? firstKey(message, unitRows);
  if (key) return refused(key);
  const tradeIn = tradeInErrorText(message);
  if (tradeIn) return refused(tradeIn.key, tradeIn.values);
  const scheme = firstKey(message, schemeRows);
  return scheme ? refused(scheme) : null;
}

export function saleRefusalOf(error: unknown, context: RefusalContext = { settlesBooking: false, resent: false }): SaleRefusal {
  // Without an answer, or with the service failing, the sale may have been recorded.
  if (!(error instanceof ServiceAnswerError) || error.status >= 500) return unknownOutcome();
  const message = errorMessage(error);
  const own = saleTableRefusal(message, context.settlesBooking, context.language ?? 'fr');
  if (own) return own;
  const shared = firstKey(message, sharedErrorRows);
  // A resent request may have been recorded the first time: only the sale's own refusals say it
  // was not. Any other answer (rights, shop state, session) keeps the ticket locked under its key.
  if (context.resent) return unknownOutcome(shared);
  // A first attempt refused for a reason the tables do not know: nothing was recorded.
  return refused(shared ?? 'caisse.error_generic');
}

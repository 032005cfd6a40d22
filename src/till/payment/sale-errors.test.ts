import { expect, test } from 'vitest';
import { ServiceAnswerError, UnreachableError } from '../../services/remote-call.ts';
import { saleRefusalOf } from './sale-errors.ts';

const answer = (status: number, message: string) => new ServiceAnswerError(status, message, { message });

test.each([
  ['no answer at all', new UnreachableError(new TypeError('fetch failed')), { key: 'caisse.sale_outcome_unknown', outcomeUnknown: true }],
  ['the service failing', answer(500, 'INTERNAL_ERROR'), { key: 'caisse.sale_outcome_unknown', outcomeUnknown: true }],
  ['a drawer closed meanwhile', answer(409, 'NO_OPEN_SESSION'), { key: 'caisse.error_no_session', outcomeUnknown: false }],
  ['a shelf short, with detail', answer(409, 'INSUFFICIENT_STOCK: tube'), { key: 'caisse.error_insufficient_stock', outcomeUnknown: false }],
  ['a shop not live', answer(403, 'SHOP_NOT_LIVE'), { key: 'caisse.error_shop_not_live', outcomeUnknown: false }],
  ['stale prices naming their articles', answer(409, 'PRICE_RULE_STALE: {"lines":[{"product_name":"Tube"},{"product_name":"Pneu"}]}'),
    { key: 'caisse.error_price_rule_stale', values: { articles: 'Tube, Pneu' }, reprice: true, outcomeUnknown: false }],
  ['stale prices without names', answer(409, 'PRICE_RULE_STALE'), { key: 'caisse.error_price_rule_stale_unnamed', reprice: true }],
  ['an unknown refusal', answer(422, 'SOMETHING_ELSE'), { key: 'caisse.error_generic', outcomeUnknown: false, reprice: false }],
  ['a discount above the operator\'s ceiling', answer(403, 'DISCOUNT_EXCEEDS_CAP'), { key: 'caisse.payment_blocked_discount' }],
  ['a pack changed in the catalogue', answer(409, 'PACK_STALE: 0'), { key: 'caisse.error_pack_stale' }],
  ['a named gift-card code', answer(409, 'GIFT_CARD_EXPIRED'), { key: 'caisse.gift_card_refused_unusable' }],
  ['a gift-card code the table does not name', answer(409, 'GIFT_CARD_SOMETHING_NEW'), { key: 'caisse.gift_card_refused_unknown' }],
  ['a unit sold meanwhile on another till', answer(409, 'SALE_UNIT_NOT_AVAILABLE: u-1'), { key: 'caisse.unit_refused_taken' }],
  ['tenders the shop no longer offers, by their names', answer(422, 'PAYMENT_SCHEME_NOT_ENABLED: check:,local_currency:eusko'),
    { key: 'caisse.scheme_refused_not_enabled', values: { schemes: 'Chèque, Eusko' }, outcomeUnknown: false }],
  ['a scheme code the table does not name', answer(422, 'PAYMENT_SCHEME_KIND_MISMATCH'), { key: 'caisse.scheme_refused_unknown' }],
  ['a promo code used up', answer(409, 'PROMO_CODE_MAX_USES_REACHED'), { key: 'caisse.promo_refused_max_uses' }],
  ['payments that do not add up to the total', answer(422, 'PAYMENT_TOTAL_MISMATCH: 6000 paid for 5000'), { key: 'caisse.error_payment_total_mismatch', outcomeUnknown: false }],
  ['a booking code on a plain sale', answer(409, 'BALANCE_CHANGED'), { key: 'caisse.error_generic' }],
  ['an exemption on a rental', answer(422, 'VAT_EXEMPT_SCOPE'), { key: 'vat.refusal_scope', outcomeUnknown: false }],
  ['a check the cashier did not accept', answer(409, 'VAT_VIES_REQUIRED: unverified'), { key: 'vat.refusal_vies_unverified' }],
  ['a check for another number', answer(409, 'VAT_CHECK_MISMATCH: number'), { key: 'vat.refusal_vies_number' }],
  ['a quote that keeps its regime', answer(409, 'QUOTE_TREATMENT_LOCKED'), { key: 'vat.refusal_quote_locked' }],
  // The general table comes first, the price rules after.
  ['a drawer closed and an exemption refused', answer(409, 'NO_OPEN_SESSION VAT_EXEMPT_SCOPE'), { key: 'caisse.error_no_session' }],
  ['an exemption refused and prices moved', answer(409, 'VAT_CHECK_MISMATCH: stale PRICE_RULE_STALE'), { key: 'vat.refusal_vies_stale', reprice: false }],
])('%s', (_case, error, expected) => {
  expect(saleRefusalOf(error)).toMatchObject(expected);
});

test('a refused tender is named in the interface’s language', () => {
  const refusal = saleRefusalOf(answer(422, 'PAYMENT_SCHEME_NOT_ENABLED: transfer:'), { settlesBooking: false, resent: false, language: 'de' });
  expect(refusal.values).toEqual({ schemes: 'Überweisung' });
});

test.each([
  ['a booking whose balance moved', answer(409, 'BALANCE_CHANGED'), 'balance.error_changed'],
  ['a booking code with detail is not the whole code', answer(409, 'BALANCE_CHANGED: 1200'), 'caisse.error_generic'],
])('settling a booking: %s', (_case, error, key) => {
  expect(saleRefusalOf(error, { settlesBooking: true, resent: false }).key).toBe(key);
});

// The first attempt may have been recorded: a resent request is "not recorded" only when the
// service refuses the sale itself; any other answer leaves the outcome unknown.
test.each([
  ['a sale refusal', answer(409, 'INSUFFICIENT_STOCK'), { key: 'caisse.error_insufficient_stock', outcomeUnknown: false }],
  ['a stale price', answer(409, 'PRICE_RULE_STALE'), { key: 'caisse.error_price_rule_stale_unnamed', outcomeUnknown: false, reprice: true }],
  ['a unit taken meanwhile', answer(409, 'SALE_UNIT_NOT_AVAILABLE'), { key: 'caisse.unit_refused_taken', outcomeUnknown: false }],
  ['an exemption refused', answer(409, 'VAT_VIES_REQUIRED'), { key: 'vat.refusal_vies_required', outcomeUnknown: false }],
  ['a shop locked since', answer(403, 'ESTABLISHMENT_INACTIVE'), { key: 'shop.locked_neutral', outcomeUnknown: true }],
  ['a code no table knows', answer(422, 'SOMETHING_ELSE'), { key: 'caisse.sale_outcome_unknown', outcomeUnknown: true }],
  ['a signed-out session', answer(401, 'UNAUTHORIZED'), { key: 'caisse.sale_outcome_unknown', outcomeUnknown: true }],
  ['the service failing', answer(503, 'UNAVAILABLE'), { key: 'caisse.sale_outcome_unknown', outcomeUnknown: true }],
  ['no answer at all', new UnreachableError(new TypeError('fetch failed')), { key: 'caisse.sale_outcome_unknown', outcomeUnknown: true }],
])('a resent request answered by %s', (_case, error, expected) => {
  expect(saleRefusalOf(error, { settlesBooking: false, resent: true })).toMatchObject(expected);
});

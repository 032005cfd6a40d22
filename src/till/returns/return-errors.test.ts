import { describe, expect, it } from 'vitest';
import { returnErrorText } from './return-errors.ts';

describe('the text of a refused return, first match', () => {
  it.each([
    // The lines moved under the return: read again, whatever else the message says.
    ['REFUND_CONCURRENT_CHANGE: NO_OPEN_SESSION', 'return.error_reloaded'],
    ['REFUND_AMOUNT_EXCEEDS_SOLD', 'return.error_reloaded'],
    // The return's own table before the shop-wide, card and sale tables.
    ['NO_OPEN_SESSION', 'return.error_no_session'],
    ['MARKED_UNIT_OWNER_INCOMPLETE', 'return.error_marked_unit_owner'],
    ['RETURN_REPLACEMENT_LINE: PRODUCT_ARCHIVED', 'return.error_replacement_line'],
    ['PAYMENT_TOTAL_MISMATCH: 1000 for 2000', 'return.error_payment_mismatch'],
    ['INVALID_RETURN_SETTLEMENT', 'return.error_amount'],
    // Shop-wide conditions before the card refund's.
    ['ESTABLISHMENT_INACTIVE: CARD_REFUND_REFUSED', 'shop.locked_neutral'],
    ['CARD_REFUND_REFUSED: declined by the issuer', 'card_refund.error_refused'],
    ['KEYED_CARD_REFUND_UNAVAILABLE', 'card_refund.error_keyed_unavailable'],
    ['CARD_REFUND_OUTCOME_UNKNOWN', 'card_refund.error_outcome_unknown'],
    ['REFUND_TENDER_UNAVAILABLE', 'card_refund.error_tender_unavailable'],
    // A busy stored value is the card refund's text before the sale's.
    ['STORED_VALUE_BUSY', 'card_refund.error_stored_value_busy'],
    // The new sale's own refusals: units, then promo codes, then stored value, then trade-ins.
    ['SALE_UNIT_NOT_AVAILABLE: PROMO_CODE_EXPIRED', 'caisse.unit_refused_taken'],
    ['PROMO_CODE_EXPIRED: GIFT_CARD_EXPIRED', 'caisse.promo_refused_expired'],
    ['GIFT_CARD_INSUFFICIENT_BALANCE', 'caisse.gift_card_refused_balance'],
    ['CREDIT_NOTE_CUSTOMER_MISMATCH', 'caisse.credit_note_refused_customer'],
    ['RETURN_TRADE_IN_MONEY_OWNER_ONLY', 'caisse.trade_in.return_code_money_owner_only'],
    ['SOMETHING_ELSE', 'return.error_generic'],
    ['', 'return.error_generic'],
  ])('%s', (message, key) => {
    expect(returnErrorText(message).key).toBe(key);
  });

  it('keeps the detail a trade-in text names', () => {
    expect(returnErrorText('TRADE_IN_ITEM_REPAIR_OPEN: {"work_order_number":"ATL-000123"}')).toEqual({
      key: 'caisse.trade_in.engine_code_repair_open',
      values: { number: 'ATL-000123' },
    });
  });
});

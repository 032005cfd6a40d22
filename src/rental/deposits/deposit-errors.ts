import { keyFor, type CodeRow, type CodeTable } from '../../errors/code-table.ts';
import { cardErrorKey } from '../../till/terminal/card-errors.ts';

// Each deposit code's text is `caution.error_` and the code's tail in lower case.
const OWN_CODES = [
  'CAUTION_INVALID', 'CAUTION_NOT_FOUND', 'CAUTION_NOT_HELD', 'CAUTION_NOT_PENDING', 'CAUTION_ALREADY_ACTIVE', 'CAUTION_SET_CHANGED', 'CAUTION_CARD_PENDING',
  'CAUTION_CHEQUE_DUPLICATE', 'CAUTION_KEY_REUSED', 'CAUTION_AMOUNT_ABOVE_HELD', 'CAUTION_NATURE_REQUIRED', 'CAUTION_REASON_REQUIRED', 'CAUTION_CHEQUE_WHOLE_ONLY',
  'CAUTION_EXPIRED', 'CAUTION_CAPTURE_BELOW_FEE', 'CAUTION_VAT_RATE_UNKNOWN', 'CAUTION_CARD_DECLINED', 'CAUTION_CARD_AUTHENTICATION_REQUIRED',
  'CAUTION_MIT_CONSENT_REQUIRED', 'CAUTION_ORDER_HAS_NO_RESERVATION', 'CAUTION_METHOD_UNAVAILABLE',
] as const;

/** The refusals of a deposit call, in the order they are looked up. */
export const depositErrorRows: readonly CodeRow[] = [
  { code: 'NO_OPEN_SESSION', key: 'caution.error_no_open_session' },
  { code: 'NO_REGISTER', key: 'caution.error_no_register' },
  { code: 'ORDER_NOT_FOUND', key: 'caution.error_order_not_found' },
  { code: 'INVALID_AMOUNT', key: 'caution.error_invalid_amount' },
  { code: 'PERMISSION_DENIED', key: 'caution.error_permission_denied' },
  ...OWN_CODES.map((code) => ({ code, key: `caution.error_${code.slice('CAUTION_'.length).toLowerCase()}` })),
  // The service's generic refusal of a key used for another request is the deposit's own.
  { code: 'IDEMPOTENCY_KEY_REUSED', key: 'caution.error_key_reused' },
  { code: 'CAUTION_CAPTURE_INTERRUPTED', key: 'caution.error_capture_interrupted' },
  { code: 'CAUTION_CAPTURE_REFUSED', key: 'caution.error_capture_interrupted' },
  { code: 'CARD_PAYMENT_NOT_A_SALE', key: 'caution.error_card_payment_not_a_sale' },
  { code: 'CASH_MOVEMENT_IS_CAUTION', key: 'caution.error_cash_movement_is_caution' },
  // The card's end on the terminal, as the till stops waiting for it.
  { code: 'CAUTION_CANCELED', key: 'caution.canceled' },
];

export const depositErrorTable: CodeTable = { match: 'prefix', rows: depositErrorRows, defaultKey: 'caution.error_generic' };

/**
 * The text of a deposit's refusal or failure: the deposit's own codes first, then the terminal's
 * (a card deposit meets the same readers and card network as a payment), else the deposit's generic text.
 */
export function depositErrorKey(error: unknown): string {
  const own = keyFor({ ...depositErrorTable, defaultKey: '' }, error);
  if (own) return own;
  const card = cardErrorKey(error);
  return card === 'stripe.pay_error_generic' ? depositErrorTable.defaultKey : card;
}

// From a refused return to the text the cashier reads. Codes are found anywhere in the error text;
// the tables are read in order and the first match wins.

import { codeMatches, type CodeRow } from '../../errors/code-table.ts';
import { sharedErrorRows } from '../../errors/shared-errors.ts';
import { cardRefundErrorRows } from '../../journal/refund/card-refund-errors.ts';
import { promoRows, storedValueRows, unitRows } from '../payment/sale-errors.ts';
import { tradeInErrorText } from '../trade-in/trade-in-errors.ts';

/** Codes after which the sale's lines are read again: someone returned part of it meanwhile. */
export const RELOADING_CODES: readonly string[] = ['REFUND_QUANTITY_EXCEEDS_REFUNDABLE', 'REFUND_QUANTITY_EXCEEDS_SOLD', 'REFUND_AMOUNT_EXCEEDS_SOLD', 'REFUND_CONCURRENT_CHANGE'];

const row = (code: string, key: string): CodeRow => ({ code, key });

const returnRows: readonly CodeRow[] = [
  ...RELOADING_CODES.map((code) => row(code, 'return.error_reloaded')),
  row('RETURN_REPLACEMENT_FORBIDDEN', 'return.error_replacement_forbidden'),
  row('RETURN_REPLACEMENT_LINE', 'return.error_replacement_line'),
  row('RETURN_SETTLEMENT_CHANGED', 'return.error_settlement_changed'),
  row('RETURN_CUSTOMER_MISMATCH', 'return.error_customer'),
  row('CUSTOMER_NOT_FOUND', 'return.error_customer'),
  row('MARKED_UNIT_OWNER', 'return.error_marked_unit_owner'),
  row('PAYMENT_TOTAL_MISMATCH', 'return.error_payment_mismatch'),
  row('PRODUCT_ARCHIVED', 'return.error_article_archived'),
  row('VARIANT_ARCHIVED', 'return.error_variant_archived'),
  row('NO_OPEN_SESSION', 'return.error_no_session'),
  row('RETURN_KEY_REUSED', 'return.error_key_reused'),
  row('RETURN_NOT_RETURNABLE', 'return.error_not_returnable'),
  row('INVALID_RETURN_SETTLEMENT', 'return.error_amount'),
  row('REFUND_REASON_REQUIRED', 'return.reason_required'),
  row('REFUND_REASON_NOTE_REQUIRED', 'return.reason_note_required'),
];

/** Every table before the trade-in one, in the order they are read. */
const tables: readonly (readonly CodeRow[])[] = [returnRows, sharedErrorRows, cardRefundErrorRows, unitRows, promoRows, storedValueRows];

export interface ReturnMessage {
  readonly key: string;
  readonly values?: Record<string, string>;
}

/** The text of a return's refusal (the service's code with its detail), else the generic one. */
export function returnErrorText(message: string): ReturnMessage {
  for (const table of tables) {
    const found = table.find((candidate) => codeMatches(message, candidate.code, 'contains'));
    if (found) return { key: found.key };
  }
  return tradeInErrorText(message) ?? { key: 'return.error_generic' };
}

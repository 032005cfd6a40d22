// The service's trade-in refusals and the text the cashier reads, first match winning; two codes
// take a suffix or a value from the error's detail.

import { codeMatches } from '../../errors/code-table.ts';

const ROWS: readonly (readonly [code: string, key: string])[] = [
  ['TRADE_IN_FORBIDDEN', 'caisse.trade_in.engine_forbidden'],
  ['TRADE_IN_CONTEXT_BARRED', 'caisse.trade_in.engine_code_context'],
  ['TRADE_IN_TRAINING', 'caisse.trade_in.engine_barred_training'],
  ['TRADE_IN_SELLER_INCOMPLETE', 'caisse.trade_in.engine_code_seller_incomplete'],
  ['TRADE_IN_SELLER_REQUIRED', 'caisse.trade_in.engine_code_seller_incomplete'],
  ['INVALID_TRADE_IN_ARTICLE', 'caisse.trade_in.engine_code_article_invalid'],
  ['INVALID_TRADE_IN', 'caisse.trade_in.engine_code_invalid'],
  ['TRADE_IN_ITEM_NOT_TRACKED', 'caisse.trade_in.engine_code_not_tracked'],
  ['TRADE_IN_EXCEEDS_TOTAL', 'caisse.trade_in.engine_code_exceeds_total'],
  ['TRADE_IN_SERIAL_IN_STOCK', 'caisse.trade_in.engine_code_serial_in_stock'],
  ['TRADE_IN_FNUCI_IN_STOCK', 'caisse.trade_in.engine_code_fnuci_in_stock'],
  ['TRADE_IN_COUNTRY_OFF', 'caisse.trade_in.engine_code_country_off'],
  ['TRADE_IN_ITEM_NOT_OWNED_BY_SELLER', 'caisse.trade_in.engine_code_not_owned'],
  ['TRADE_IN_ITEM_REPAIR_OPEN', 'caisse.trade_in.engine_code_repair_open'],
  ['TRADE_IN_IDENTIFIER_CONFLICT', 'caisse.trade_in.engine_code_identifier_conflict'],
  ['TRADE_IN_DUPLICATE_IN_TICKET', 'caisse.trade_in.engine_duplicate_any'],
  ['TRADE_IN_BUSY', 'caisse.trade_in.engine_code_busy'],
  ['TRADE_IN_LOCK_UNAVAILABLE', 'caisse.trade_in.engine_code_busy'],
  ['RETURN_UNIT_TRADED_IN', 'caisse.trade_in.engine_code_return_traded_in'],
  ['RETURN_TRADE_IN_MONEY_OWNER_ONLY', 'caisse.trade_in.return_code_money_owner_only'],
  ['RETURN_TRADE_IN_OUTCOMES_MISMATCH', 'caisse.trade_in.return_code_outcomes_mismatch'],
  ['RETURN_TRADE_IN_OUTCOME_REFUSED', 'caisse.trade_in.return_code_outcome_refused'],
  ['PAYMENT_METHOD_SERVER_ONLY', 'caisse.trade_in.engine_code_server_only'],
];

const OWNERSHIP_REASONS = new Set(['no_customer', 'other_customer', 'seller_not_customer']);

/** A field of the detail after the code, read from JSON (`{"reason":"…"}`) or as `name=value`. */
function detailField(message: string, name: string): string | null {
  const brace = message.indexOf('{');
  if (brace >= 0) {
    try {
      const value = (JSON.parse(message.slice(brace)) as Record<string, unknown>)[name];
      if (typeof value === 'string' || typeof value === 'number') return String(value);
    } catch {
      // Not JSON: read it as plain text below.
    }
  }
  return new RegExp(`\\b${name}[=:]\\s*"?([\\w-]+)`).exec(message)?.[1] ?? null;
}

export interface TradeInErrorText {
  readonly key: string;
  readonly values?: Record<string, string>;
}

/** The text of a trade-in refusal, or null when the message names no trade-in code. */
export function tradeInErrorText(message: string): TradeInErrorText | null {
  const row = ROWS.find(([code]) => codeMatches(message, code, 'contains'));
  if (!row) return null;
  const [code, key] = row;
  if (code === 'TRADE_IN_ITEM_NOT_OWNED_BY_SELLER') {
    const reason = detailField(message, 'reason');
    return { key: reason && OWNERSHIP_REASONS.has(reason) ? `${key}_${reason}` : key };
  }
  if (code === 'TRADE_IN_ITEM_REPAIR_OPEN') {
    const number = detailField(message, 'work_order_number');
    return number ? { key, values: { number } } : { key: `${key}_plain` };
  }
  return { key };
}

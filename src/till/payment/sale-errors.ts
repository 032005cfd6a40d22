// From a refused sale to the text the cashier reads. Codes are found anywhere in the error text.

import { codeMatches, errorMessage, keyFor, type CodeTable } from '../../errors/code-table.ts';
import { sharedErrorRows } from '../../errors/shared-errors.ts';
import { ServiceAnswerError, UnreachableError } from '../../services/remote-call.ts';

const generalTable: CodeTable = {
  match: 'contains',
  defaultKey: 'caisse.error_generic',
  rows: [
    ...sharedErrorRows,
    { code: 'NO_OPEN_SESSION', key: 'caisse.error_no_session' },
    { code: 'INSUFFICIENT_STOCK', key: 'caisse.error_insufficient_stock' },
    { code: 'VARIANT_ARCHIVED', key: 'caisse.error_variant_archived' },
    { code: 'VARIANT_REQUIRED', key: 'caisse.error_variant_required' },
    { code: 'PRODUCT_VAT_RATE_MISSING', key: 'caisse.error_vat_rate_missing' },
    { code: 'PRICE_RULE_ON_INELIGIBLE_LINE', key: 'caisse.error_price_rule_ineligible' },
    { code: 'TILL_TOO_OLD_FOR_PRICE_RULES', key: 'caisse.error_till_too_old_for_price_rules' },
  ],
};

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

export function saleRefusalOf(error: unknown): SaleRefusal {
  // Without an answer, or with the service failing, the sale may have been recorded.
  if (error instanceof UnreachableError) return { key: 'caisse.sale_outcome_unknown', reprice: false, outcomeUnknown: true };
  if (!(error instanceof ServiceAnswerError) || error.status >= 500) return { key: 'caisse.sale_outcome_unknown', reprice: false, outcomeUnknown: true };
  const message = errorMessage(error);
  if (codeMatches(message, 'PRICE_RULE_STALE', 'contains')) {
    const names = staleNames(message);
    return names.length > 0
      ? { key: 'caisse.error_price_rule_stale', values: { articles: names.join(', ') }, reprice: true, outcomeUnknown: false }
      : { key: 'caisse.error_price_rule_stale_unnamed', reprice: true, outcomeUnknown: false };
  }
  return { key: keyFor(generalTable, error), reprice: false, outcomeUnknown: false };
}

// The return as the service is asked to check and record it, and what its answers mean for the
// ticket: the same figures or not, a refusal for good, or an outcome still open.

import { isCardRefundMode, returnSettlementWire, type ExchangeSettlement, type ReturnSettlementWire } from '@tarvo/caisse-core';
import { ServiceAnswerError, UnreachableError } from '../../services/remote-call.ts';
import type { WirePayment } from '../payment/payment-lines.ts';
import type { ReturnContext } from './return-context.ts';

/** The return's own part of the body: the origin, what comes back, how, why, and the objects' outcomes. */
export function returnTermsOf(context: ReturnContext, settlement: ExchangeSettlement) {
  // The way the cashier chose, which the service settles again; the settlement's own when none was asked.
  const mode = context.choice ?? settlement.refundMode;
  return {
    origin: { sale_entry_id: context.saleEntryId },
    refund: {
      lines: context.selection.lines
        .filter((line) => line.quantity > 0)
        .map((line) => ({ sale_line_id: line.saleLineId, quantity: line.quantity, ...(line.unitIds.length > 0 ? { sale_line_unit_ids: [...line.unitIds] } : {}) })),
      packs: context.selection.packs.filter((pack) => pack.quantity > 0).map((pack) => ({ sale_pack_id: pack.salePackId, quantity: pack.quantity })),
    },
    settlement: mode,
    remainder: isCardRefundMode(mode) ? context.remainder : null,
    tender: mode === 'tender_manual' && context.tenderScheme ? { method: 'app_payment', payment_scheme: context.tenderScheme } : null,
    reason: context.reason ? { code: context.reason.code, note: context.reason.note.trim() || null } : null,
    trade_in_outcomes: Object.entries(context.tradeInOutcomes).map(([trade_in_id, outcome]) => ({ trade_in_id, outcome })),
  };
}

/** The new sale of an exchange, as the sale recording takes it, without the trade-ins it cannot carry. */
export function replacementOf(saleBody: Readonly<Record<string, unknown>>, payments: readonly WirePayment[] | null) {
  const { trade_ins: _tradeIns, trade_in_seller: _seller, payments: _payments, idempotency_key: _key, ...replacement } = saleBody;
  return payments ? { ...replacement, payments } : replacement;
}

const COMPARED: readonly (keyof ReturnSettlementWire)[] = [
  'refund_mode',
  'returned_cents',
  'new_total_cents',
  'credit_applied_cents',
  'cash_netted_cents',
  'to_collect_cents',
  'leftover_cents',
  'cash_out_cents',
];

/** Whether the service's figures are the till's. */
export function sameSettlement(mine: ExchangeSettlement, theirs: ReturnSettlementWire): boolean {
  const own = returnSettlementWire(mine);
  return COMPARED.every((field) => own[field] === theirs[field]);
}

/**
 * Whether the service's figures differ from the till's only because the card takes less than the
 * till planned (a refund made meanwhile): the rest goes to the remainder, nothing to collect moves,
 * and the till goes on with the service's card amount.
 */
export function onlyCardShort(mine: ExchangeSettlement, theirs: ReturnSettlementWire): boolean {
  const own = returnSettlementWire(mine);
  const fixed: readonly (keyof ReturnSettlementWire)[] = ['refund_mode', 'returned_cents', 'new_total_cents', 'credit_applied_cents', 'to_collect_cents'];
  return theirs.card_refund_cents < own.card_refund_cents && fixed.every((field) => own[field] === theirs[field]);
}

export type SendOutcome =
  | { readonly kind: 'definitive'; readonly code: string }
  /** Only the remainder is to choose: the same key goes again with it. */
  | { readonly kind: 'remainder_required' }
  /** The service may have recorded it: the same body goes again with the same key. */
  | { readonly kind: 'unknown' };

const codeOf = (message: string) => message.split(':')[0]!.trim();

/** A failure with a status below 500 is the service's last word, except a card refund still running. */
export function sendOutcomeOf(error: unknown): SendOutcome {
  if (error instanceof UnreachableError || !(error instanceof ServiceAnswerError) || error.status >= 500) return { kind: 'unknown' };
  const code = codeOf(error.message);
  if (code === 'CARD_REFUND_IN_PROGRESS') return { kind: 'unknown' };
  if (code === 'CARD_REFUND_REMAINDER_REQUIRED') return { kind: 'remainder_required' };
  return { kind: 'definitive', code };
}

/** Codes after which the sale's lines are read again: someone returned part of it meanwhile. */
export const RELOADING_CODES: readonly string[] = ['REFUND_QUANTITY_EXCEEDS_REFUNDABLE', 'REFUND_QUANTITY_EXCEEDS_SOLD', 'REFUND_AMOUNT_EXCEEDS_SOLD', 'REFUND_CONCURRENT_CHANGE'];

const RETURN_TABLE: readonly (readonly [string, string])[] = [
  ['RETURN_REPLACEMENT_FORBIDDEN', 'return.error_replacement_forbidden'],
  ['RETURN_REPLACEMENT_LINE', 'return.error_replacement_line'],
  ['RETURN_SETTLEMENT_CHANGED', 'return.error_settlement_changed'],
  ['RETURN_CUSTOMER_MISMATCH', 'return.error_customer'],
  ['CUSTOMER_NOT_FOUND', 'return.error_customer'],
  ['MARKED_UNIT_OWNER', 'return.error_marked_unit_owner'],
  ['PAYMENT_TOTAL_MISMATCH', 'return.error_payment_mismatch'],
  ['PRODUCT_ARCHIVED', 'return.error_article_archived'],
  ['VARIANT_ARCHIVED', 'return.error_variant_archived'],
  ['NO_OPEN_SESSION', 'return.error_no_session'],
  ['RETURN_KEY_REUSED', 'return.error_key_reused'],
  ['RETURN_NOT_RETURNABLE', 'return.error_not_returnable'],
  ['INVALID_RETURN_SETTLEMENT', 'return.error_amount'],
  ['REFUND_REASON_REQUIRED', 'return.reason_required'],
  ['REFUND_REASON_NOTE_REQUIRED', 'return.reason_note_required'],
  ['RETURN_TRADE_IN_MONEY_OWNER_ONLY', 'caisse.trade_in.return_code_money_owner_only'],
  ['RETURN_TRADE_IN_OUTCOMES_MISMATCH', 'caisse.trade_in.return_code_outcomes_mismatch'],
  ['RETURN_TRADE_IN_OUTCOME_REFUSED', 'caisse.trade_in.return_code_outcome_refused'],
];

/** The text of a return's refusal, first match: the lines reloaded, then the return's own table, else the generic text. */
export function returnErrorKey(code: string): string {
  if (RELOADING_CODES.includes(code)) return 'return.error_reloaded';
  return RETURN_TABLE.find(([known]) => known === code)?.[1] ?? 'return.error_generic';
}

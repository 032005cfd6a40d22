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

/** The change handed back for the new sale: what its cash lines received above what they pay. */
export function changeOfSent(body: Readonly<Record<string, unknown>>): number {
  const payments = ((body.replacement as { payments?: readonly WirePayment[] } | null)?.payments ?? []) as readonly WirePayment[];
  return payments.filter((payment) => payment.method === 'cash').reduce((sum, payment) => sum + Math.max(0, (payment.received_cents ?? payment.amount_cents) - payment.amount_cents), 0);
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
  | { readonly kind: 'definitive'; readonly code: string; readonly message: string }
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
  return { kind: 'definitive', code, message: error.message };
}

import type { RefundMode } from './refundModes.ts';

/** Why a refund is made; the first two cancel the sale rather than take goods back. */
export const REFUND_REASON_CODES = ['duplicate_ticket', 'entry_error', 'customer_return', 'other'] as const;
export type RefundReasonCode = (typeof REFUND_REASON_CODES)[number];

export const CANCELLATION_REASON_CODES = ['duplicate_ticket', 'entry_error'] as const satisfies readonly RefundReasonCode[];
export type CancellationReasonCode = (typeof CANCELLATION_REASON_CODES)[number];

export const MAX_REFUND_REASON_NOTE = 200;

export const isCancellationReason = (code: string | null | undefined): code is CancellationReasonCode =>
  CANCELLATION_REASON_CODES.includes(code as CancellationReasonCode);

/** Money going back outside the till's own means (external terminal, payment app) must say why. */
export const refundModeNeedsReason = (mode: RefundMode): boolean => mode === 'card_manual' || mode === 'tender_manual';

/** A reason that says nothing by itself needs a comment. */
export const refundReasonNeedsNote = (code: RefundReasonCode): boolean => code === 'other';

export interface SaleRefundForCancellation {
  /** Signed or not: only its size counts. */
  readonly amount_cents: number;
  readonly reason_code: string | null;
}

/**
 * The reason a sale shows as cancelled: its refunds (oldest first) cover its whole amount and the
 * latest carries a cancellation reason; otherwise null.
 */
export function saleCancellationReason(saleTotalCents: number, refunds: readonly SaleRefundForCancellation[]): CancellationReasonCode | null {
  const latest = refunds.at(-1);
  if (!latest || !isCancellationReason(latest.reason_code)) return null;
  const refunded = refunds.reduce((total, refund) => total + Math.abs(refund.amount_cents), 0);
  return refunded >= Math.abs(saleTotalCents) ? latest.reason_code : null;
}

/** Refusals of money going back on a card, an external terminal, an app or a stored value, read by every refund. */
import type { CodeRow } from '../../errors/code-table.ts';

const rows = (key: string, ...codes: string[]): CodeRow[] => codes.map((code) => ({ code, key: `card_refund.error_${key}` }));

/** In order: a longer code before any code it contains. */
export const cardRefundErrorRows: readonly CodeRow[] = [
  ...rows('keyed_unavailable', 'KEYED_CARD_REFUND_UNAVAILABLE'),
  ...rows('outcome_unknown', 'CARD_REFUND_OUTCOME_UNKNOWN'),
  ...rows('unreachable', 'CARD_REFUND_STRIPE_UNREACHABLE'),
  ...rows('unavailable', 'CARD_REFUND_UNAVAILABLE'),
  ...rows('refused', 'CARD_REFUND_REFUSED'),
  ...rows('key_reused', 'CARD_REFUND_KEY_REUSED'),
  ...rows('line_not_eligible', 'CARD_REFUND_LINE_NOT_ELIGIBLE'),
  ...rows('tender_line_not_eligible', 'REFUND_TENDER_LINE_NOT_ELIGIBLE'),
  ...rows('tender_unavailable', 'REFUND_TENDER_UNAVAILABLE'),
  ...rows('till_version', 'TILL_VERSION_UNSUPPORTED'),
  ...rows('in_progress', 'CARD_REFUND_IN_PROGRESS'),
  ...rows('already_handled', 'CARD_REFUND_ALREADY_SETTLED', 'CARD_REFUND_ALREADY_RECORDED', 'CARD_REFUND_NOT_FAILED', 'CARD_REFUND_NOT_RECORDABLE', 'CARD_REFUND_NOT_FOUND'),
  ...rows('training', 'TRAINING_NO_CARD_REFUND'),
  ...rows('gift_card_used', 'GIFT_CARD_NOT_UNTOUCHED'),
  ...rows('stored_value_busy', 'STORED_VALUE_LOCK_UNAVAILABLE', 'STORED_VALUE_BUSY'),
];

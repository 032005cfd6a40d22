/** How a refund goes back to the customer. */
export const REFUND_MODES = ['cash_back', 'credit_note', 'card_back', 'card_manual', 'tender_manual'] as const;
export type RefundMode = (typeof REFUND_MODES)[number];

/** Where the part a card (or an app) cannot take goes. */
export const REFUND_REMAINDER_MODES = ['cash_back', 'credit_note'] as const;
export type RefundRemainderMode = (typeof REFUND_REMAINDER_MODES)[number];

/** Modes that put money back on the payment instrument, within what it can take. */
export const CARD_REFUND_MODES = ['card_back', 'card_manual', 'tender_manual'] as const;
export type CardRefundMode = (typeof CARD_REFUND_MODES)[number];

export const isRefundMode = (value: unknown): value is RefundMode => REFUND_MODES.includes(value as RefundMode);
export const isCardRefundMode = (mode: RefundMode): mode is CardRefundMode => CARD_REFUND_MODES.includes(mode as CardRefundMode);

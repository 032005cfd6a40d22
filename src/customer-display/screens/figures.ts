import type { CartScreen, PaymentScreen } from '../protocol';

/** A big figure: the text key of its label, the amount, and whether the label is an instruction. */
export interface BigFigure {
  label: string;
  cents: number;
  instruction?: boolean;
  /** The "your sales assistant prepares your payment" line under it. */
  prompt?: boolean;
  /** The eco-participation note under it. */
  ecoNote?: boolean;
}

/** The cart's own big figure: what is owed either way for exchanges and returns, else the total. */
export function cartFigure(screen: Omit<CartScreen, 'type'>): BigFigure {
  const { returned, tradeIn } = screen;
  if (screen.kind === 'exchange' && returned) {
    return returned.toCollectCents === null
      ? { label: 'exchange_owed', cents: returned.owedCents }
      : { label: 'exchange_to_collect', cents: returned.toCollectCents };
  }
  if (screen.kind === 'return' && returned) return { label: 'return_amount', cents: returned.refundCents };
  if (tradeIn) return { label: 'payment_remaining', cents: tradeIn.toCollectCents };
  return { label: 'total', cents: screen.totals.totalTtcCents, ecoNote: true };
}

/** The payment's big figure: the first of card to present, change, what is left, what is due. */
export function paymentFigure(screen: PaymentScreen): BigFigure {
  if (screen.terminalPending) return { label: 'pay_card_pending', cents: screen.terminalPendingCents, instruction: true };
  if (screen.changeCents > 0) return { label: 'payment_change', cents: screen.changeCents };
  if (screen.payments.length > 0) return { label: 'payment_remaining', cents: screen.remainingCents };
  const returning = (screen.kind === 'return' || screen.kind === 'exchange') && screen.returned !== undefined;
  const label = returning ? cartFigure(screen).label : screen.tradeIn ? 'payment_remaining' : 'payment_due';
  return { label, cents: screen.dueCents, prompt: screen.kind !== 'return', ecoNote: true };
}

/** Design units of a big figure by the length of its formatted amount. */
export const bigFigureSize = (formatted: string): number => (formatted.length <= 11 ? 104 : formatted.length <= 13 ? 80 : 64);

/** A line's reduction as a percentage of its gross amount, to one decimal; none without both. */
export function reductionPercent(reductionCents: number, grossCents: number): number | null {
  if (reductionCents <= 0 || grossCents <= 0) return null;
  return Math.round((reductionCents * 1000) / grossCents) / 10;
}

/** Design units of the thanks check mark: smaller as more boxes share the screen, none from two. */
export function checkMarkSize(extras: number): number | null {
  return extras === 0 ? 120 : extras === 1 ? 72 : null;
}

/** Design units of the thanks message by its length. */
export const thanksSize = (message: string): number => (message.length <= 14 ? 120 : message.length <= 24 ? 96 : 72);

import { CURRENCIES, type CurrencyCode } from '../money/currencies.ts';
import { multiplyDivideRounded } from '../money/rounding.ts';

/** The trade-in figures of a sale partly paid by a trade-in, as the sale record gives them. */
export interface TradeInShareSource {
  /** Paid by the trade-in. */
  readonly paid_cents: number;
  readonly sale_total_cents: number;
  /** Already given back through earlier returns. */
  readonly shared_cents: number;
  /** Already refunded on the sale. */
  readonly refunded_cents: number;
}

export interface TradeInShareInput {
  /** The amount returned. */
  readonly returnedCents: number;
  /** What the return still has to settle once restored instruments and their fallback are taken. */
  readonly baseCents: number;
  readonly source: TradeInShareSource;
  readonly currency: CurrencyCode;
}

function requireAmount(name: string, value: number): void {
  if (!Number.isSafeInteger(value) || value < 0) throw new RangeError(`tradeInShare: ${name} ${value} is not a non-negative integer amount`);
}

/**
 * The part of a return that goes back through the trade-in: the trade-in's proportion of the
 * returned amount, at least what the other payments can no longer cover, at most what is left of
 * the trade-in and of the base.
 */
export function tradeInShare({ returnedCents, baseCents, source, currency }: TradeInShareInput): number {
  const { paid_cents: paid, sale_total_cents: total, shared_cents: shared, refunded_cents: refunded } = source;
  for (const [name, value] of Object.entries({ returnedCents, baseCents, paid, total, shared, refunded })) requireAmount(name, value);
  if (paid > total || shared > paid) {
    throw new RangeError(`tradeInShare: figures do not add up (paid ${paid}, shared ${shared}, sale total ${total})`);
  }
  const left = paid - shared;
  if (left === 0 || baseCents === 0 || total === 0) return 0;
  const step = CURRENCIES[currency].minorStep;
  const proportional = multiplyDivideRounded(returnedCents, paid, total * step) * step;
  const uncovered = returnedCents - (total - refunded - left);
  return Math.min(left, baseCents, Math.max(proportional, uncovered, 0));
}

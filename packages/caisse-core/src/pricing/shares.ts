import { CURRENCIES, type CurrencyCode } from '../money/currencies.ts';
import { allocateLargestRemainder } from './allocate.ts';

/**
 * The TTC of units refunded from a line: the line is spread over its units (the first units
 * carry the extra minor steps), so refunding it in several goes adds up to the line exactly.
 */
export function refundLineShare(
  lineTtcCents: number,
  soldQuantity: number,
  alreadyRefundedQuantity: number,
  refundQuantity: number,
  currency: CurrencyCode,
): number {
  const end = alreadyRefundedQuantity + refundQuantity;
  if (alreadyRefundedQuantity < 0 || refundQuantity <= 0 || end > soldQuantity) {
    throw new RangeError(`refundLineShare: range [${alreadyRefundedQuantity}, ${end}) outside a line of ${soldQuantity}`);
  }
  const sign = lineTtcCents < 0 ? -1 : 1;
  const units = allocateLargestRemainder(Math.abs(lineTtcCents), new Array<number>(soldQuantity).fill(1), CURRENCIES[currency].minorStep);
  const total = units.slice(alreadyRefundedQuantity, end).reduce((sum, share) => sum + share, 0);
  return total === 0 ? 0 : sign * total;
}

export interface OwedByRate {
  readonly vatRate: number;
  readonly owedCents: number;
}

/** Spreads a quote deposit over the rates still owed, in proportion to what each rate owes. */
export function splitDepositAcrossRates(
  amount: number,
  owed: readonly OwedByRate[],
  currency: CurrencyCode,
): { vatRate: number; amountCents: number }[] {
  const step = CURRENCIES[currency].minorStep;
  if (!Number.isSafeInteger(amount) || amount <= 0 || amount % step !== 0) {
    throw new RangeError(`splitDepositAcrossRates: ${amount} is not a positive amount in ${currency}`);
  }
  const positive = owed.filter((entry) => entry.owedCents > 0).sort((a, b) => b.vatRate - a.vatRate);
  const sum = positive.reduce((total, entry) => total + entry.owedCents, 0);
  if (amount > sum) throw new RangeError(`splitDepositAcrossRates: a deposit of ${amount} exceeds the ${sum} owed`);
  const shares = allocateLargestRemainder(amount, positive.map((entry) => entry.owedCents), step);
  return positive.map((entry, index) => ({ vatRate: entry.vatRate, amountCents: shares[index]! })).filter((share) => share.amountCents > 0);
}

/** The service's `owed_by_rate` entries as the split takes them. */
export const owedFromWire = (entries: readonly { vat_rate: number; owed_cents: number }[]): OwedByRate[] =>
  entries.map((entry) => ({ vatRate: entry.vat_rate, owedCents: entry.owed_cents }));

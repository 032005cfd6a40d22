import { CURRENCIES, type CurrencyCode } from '../money/currencies.ts';
import { NARROW_NBSP } from '../money/format.ts';

export interface Denominations {
  /** Banknotes and coins in minor units, largest first (the cash-count grid's order). */
  readonly values: readonly number[];
  readonly smallestBanknote: number;
}

export const DENOMINATIONS: Readonly<Record<CurrencyCode, Denominations>> = {
  EUR: { values: [50000, 20000, 10000, 5000, 2000, 1000, 500, 200, 100, 50, 20, 10, 5, 2, 1], smallestBanknote: 500 },
  USD: { values: [10000, 5000, 2000, 1000, 500, 100, 50, 25, 10, 5, 1], smallestBanknote: 100 },
  CHF: { values: [100000, 20000, 10000, 5000, 2000, 1000, 500, 200, 100, 50, 20, 10, 5], smallestBanknote: 1000 },
  CAD: { values: [10000, 5000, 2000, 1000, 500, 200, 100, 25, 10, 5], smallestBanknote: 500 },
  PLN: { values: [50000, 20000, 10000, 5000, 2000, 1000, 500, 200, 100, 50, 20, 10, 5, 2, 1], smallestBanknote: 1000 },
  XOF: { values: [1000000, 500000, 200000, 100000, 50000, 25000, 20000, 10000, 5000, 2500, 1000, 500], smallestBanknote: 100000 },
  GBP: { values: [5000, 2000, 1000, 500, 200, 100, 50, 20, 10, 5, 2, 1], smallestBanknote: 500 },
};

export function isBanknote(denomination: number, currency: CurrencyCode): boolean {
  return denomination >= DENOMINATIONS[currency].smallestBanknote;
}

/** "50 ct" below one main unit, else "20 €" / "10 000 F CFA" (grouped with U+202F). */
export function denominationLabel(denomination: number, currency: CurrencyCode): string {
  const { decimals, subUnitLabel, symbol } = CURRENCIES[currency];
  if (denomination < 100 && decimals > 0) return `${denomination} ${subUnitLabel}`;
  // Every denomination from one main unit up is a whole number of main units.
  const whole = String(denomination / 100).replace(/\B(?=(\d{3})+(?!\d))/g, NARROW_NBSP);
  return `${whole} ${symbol}`;
}

const roundUpTo = (amount: number, unit: number): number => Math.ceil(amount / unit) * unit;

/** Up to three amounts the customer is likely to hand over for a cash line. */
export function quickCashSuggestions(amount: number, currency: CurrencyCode): number[] {
  if (amount <= 0) return [];
  const { values, smallestBanknote } = DENOMINATIONS[currency];
  const notes = values.filter((value) => value >= smallestBanknote).sort((a, b) => a - b).slice(0, -1);
  const [smallest, second] = notes;
  if (smallest === undefined) return [];
  const candidates = [roundUpTo(amount, smallest), roundUpTo(amount, second ?? 2 * smallest), ...notes];
  return [...new Set(candidates)].filter((candidate) => candidate > amount).sort((a, b) => a - b).slice(0, 3);
}

/** The counted amount: denomination × whole count, ignoring missing, non-finite and non-positive counts. */
export function countTotal(counts: Readonly<Record<number, number | null | undefined>>, currency: CurrencyCode): number {
  return DENOMINATIONS[currency].values.reduce((total, denomination) => {
    const count = counts[denomination];
    if (count === null || count === undefined || !Number.isFinite(count) || count <= 0) return total;
    return total + denomination * Math.trunc(count);
  }, 0);
}

export const MAX_DENOMINATION_COUNT = 999;

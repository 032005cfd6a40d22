import { percentToMinorStep, roundToMinorStep, type CurrencyCode } from '../money/currencies.ts';

export const BOTH_PERCENT_AND_AMOUNT =
  'priceSale: a reduction carries BOTH percent and amountCents — exactly one is allowed. Validate with checkManualDiscount() before pricing.';

export interface PercentOrAmount {
  readonly percent?: number | null;
  readonly amountCents?: number | null;
}

const given = (value: number | null | undefined): value is number => value !== undefined && value !== null;

/** What a percent or an amount takes from a base, never more than the base. */
export function applyReduction(reduction: PercentOrAmount, base: number, currency: CurrencyCode): number {
  const floor = Math.max(0, base);
  const { percent, amountCents } = reduction;
  if (given(percent) && given(amountCents)) throw new Error(BOTH_PERCENT_AND_AMOUNT);
  if (given(percent)) {
    const clamped = Math.min(100, Math.max(0, percent));
    return Math.min(floor, percentToMinorStep(floor, clamped, currency));
  }
  if (given(amountCents)) return Math.min(floor, Math.max(0, roundToMinorStep(amountCents, currency)));
  return 0;
}

export const clamp = (value: number, low: number, high: number): number => Math.min(high, Math.max(low, value));

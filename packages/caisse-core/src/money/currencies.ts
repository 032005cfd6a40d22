import { divideRounded, multiplyDivideRounded, percentOf, roundHalfAwayFromZero } from './rounding.ts';

export interface Currency {
  readonly isoCode: string;
  readonly symbol: string;
  /** Decimals shown; amounts are always hundredths of the main unit whatever this says. */
  readonly decimals: 0 | 2;
  /** Smallest valid amount in minor units. */
  readonly minorStep: number;
  /** Step cash payments are rounded to. */
  readonly cashRoundingStep: number;
  readonly subUnitLabel: string;
}

// The order is the order of the currency list offered in settings.
export const CURRENCIES = {
  EUR: { isoCode: 'EUR', symbol: '€', decimals: 2, minorStep: 1, cashRoundingStep: 1, subUnitLabel: 'ct' },
  USD: { isoCode: 'USD', symbol: '$', decimals: 2, minorStep: 1, cashRoundingStep: 1, subUnitLabel: '¢' },
  CHF: { isoCode: 'CHF', symbol: 'CHF', decimals: 2, minorStep: 1, cashRoundingStep: 5, subUnitLabel: 'ct' },
  CAD: { isoCode: 'CAD', symbol: '$ CA', decimals: 2, minorStep: 1, cashRoundingStep: 5, subUnitLabel: '¢' },
  PLN: { isoCode: 'PLN', symbol: 'PLN', decimals: 2, minorStep: 1, cashRoundingStep: 1, subUnitLabel: 'gr' },
  XOF: { isoCode: 'XOF', symbol: 'F CFA', decimals: 0, minorStep: 100, cashRoundingStep: 100, subUnitLabel: '' },
  GBP: { isoCode: 'GBP', symbol: '£', decimals: 2, minorStep: 1, cashRoundingStep: 1, subUnitLabel: 'p' },
} as const satisfies Record<string, Currency>;

export type CurrencyCode = keyof typeof CURRENCIES;

export const CURRENCY_CODES = Object.keys(CURRENCIES) as CurrencyCode[];

export function isCurrencyCode(code: unknown): code is CurrencyCode {
  return typeof code === 'string' && Object.hasOwn(CURRENCIES, code);
}

export function currencyOf(code: CurrencyCode): Currency {
  return CURRENCIES[code];
}

function roundToStep(amount: number, step: number): number {
  // Integers divide exactly; a real amount (a computed share) is rounded as a real.
  const steps = Number.isInteger(amount) ? divideRounded(amount, step) : roundHalfAwayFromZero(amount / step);
  return steps * step;
}

/** Rounds an amount in minor units to the currency's minor step (whole francs in XOF). */
export function roundToMinorStep(amount: number, currency: CurrencyCode): number {
  return roundToStep(amount, CURRENCIES[currency].minorStep);
}

// A share computed in the currency is rounded once, from its exact value, straight to the minor
// step: through whole cents first, 0,495 F would become 0,50 F and then 1 F.

/** a × b ÷ c (c > 0) rounded once to the currency's minor step. */
export function scaleToMinorStep(a: number, b: number, c: number, currency: CurrencyCode): number {
  const step = CURRENCIES[currency].minorStep;
  return multiplyDivideRounded(a, b, c * step) * step;
}

/** A percent of an amount (the percent as written) rounded once to the currency's minor step. */
export function percentToMinorStep(amount: number, percent: number, currency: CurrencyCode): number {
  return percentOf(amount, percent, CURRENCIES[currency].minorStep);
}

/** Rounds an amount to the step cash is paid in (5 centimes in CHF and CAD). */
export function roundToCashStep(amount: number, currency: CurrencyCode): number {
  return roundToStep(amount, CURRENCIES[currency].cashRoundingStep);
}

/** A payment provider counts zero-decimal currencies in whole units. */
export function providerUnitsToMinor(count: number, currency: CurrencyCode): number {
  return count * CURRENCIES[currency].minorStep;
}

export function isValidAmount(amount: number, currency: CurrencyCode): boolean {
  return Number.isSafeInteger(amount) && amount % CURRENCIES[currency].minorStep === 0;
}

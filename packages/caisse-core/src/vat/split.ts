import { roundToMinorStep, scaleToMinorStep, type CurrencyCode } from '../money/currencies.ts';
import { fractionOf } from '../money/rounding.ts';
import { isExemptTreatment, type VatScheme, type VatTreatment } from './vocabulary.ts';

export interface TaxSplit {
  readonly htCents: number;
  readonly vatCents: number;
  readonly ttcCents: number;
}

// A rate r (as written: 5.5, 8.1) is the exact fraction units / scale; 1 + r/100 becomes
// (100·scale + units) / (100·scale), so no split ever goes through a binary fraction.
function rateFraction(rate: number): { units: number; hundredScale: number } {
  if (!(rate >= 0 && rate <= 100)) throw new RangeError(`VAT rate ${rate} is outside 0..100`);
  const { numerator, denominator } = fractionOf(rate);
  return { units: numerator, hundredScale: 100 * denominator };
}

/** ht = ttc ÷ (1 + rate/100) rounded to the minor step, vat = ttc − ht. */
export function splitTtc(amount: number, rate: number, currency: CurrencyCode): TaxSplit {
  const ttcCents = roundToMinorStep(amount, currency);
  const { units, hundredScale } = rateFraction(rate);
  const htCents = units === 0 ? ttcCents : scaleToMinorStep(ttcCents, hundredScale, hundredScale + units, currency);
  return { htCents, vatCents: ttcCents - htCents, ttcCents };
}

/** Tax added on a tax-exclusive amount: vat = rate/100 × ht rounded. */
export function taxFromHt(amount: number, rate: number, currency: CurrencyCode): TaxSplit {
  const htCents = roundToMinorStep(amount, currency);
  const { units, hundredScale } = rateFraction(rate);
  const vatCents = scaleToMinorStep(htCents, units, hundredScale, currency);
  return { htCents, vatCents, ttcCents: htCents + vatCents };
}

const negate = (n: number): number => (n === 0 ? 0 : -n);

/** The tax of one priced line, by treatment and scheme. */
export function splitLine(
  amount: number,
  rate: number,
  scheme: VatScheme,
  marginCostCents: number | undefined,
  currency: CurrencyCode,
  treatment: VatTreatment,
): TaxSplit {
  if (isExemptTreatment(treatment)) {
    const ttcCents = roundToMinorStep(amount, currency);
    return { htCents: ttcCents, vatCents: 0, ttcCents };
  }
  if (scheme === 'normal') return splitTtc(amount, rate, currency);
  // Margin scheme: only the margin over the purchase cost carries VAT, never below zero.
  const sold = Math.abs(roundToMinorStep(amount, currency));
  const margin = Math.max(0, sold - Math.abs(marginCostCents ?? 0));
  const { vatCents } = splitTtc(margin, rate, currency);
  const split = { htCents: sold - vatCents, vatCents, ttcCents: sold };
  if (amount >= 0) return split;
  return { htCents: negate(split.htCents), vatCents: negate(split.vatCents), ttcCents: negate(split.ttcCents) };
}

/**
 * The tax-exclusive base of an exempt line, unit by unit so that each unit's base is rounded
 * once, from the exact value: 3 × 10,00 € at 20 % is 3 × 8,33 €, not 25,00 €.
 */
export function exemptBase(gross: number, units: number, rate: number, currency: CurrencyCode): number {
  if (!Number.isInteger(units) || units <= 0 || !Number.isInteger(gross) || gross % units !== 0) {
    throw new Error(`exemptBase: a gross of ${gross} is not ${units} whole units`);
  }
  const { units: rateUnits, hundredScale } = rateFraction(rate);
  return scaleToMinorStep(gross, hundredScale, units * (hundredScale + rateUnits), currency) * units;
}

import { CURRENCIES, roundToMinorStep, type CurrencyCode } from './currencies.ts';
import { roundToDecimals } from './rounding.ts';

/** The one spacing character of formatted amounts. */
export const NARROW_NBSP = '\u202f';
const MINUS = '\u2212';

const FRENCH_REGIONS = new Set(['FR', 'BE', 'LU', 'MC']);

/** No locale, "fr" alone, or French of France, Belgium, Luxembourg or Monaco. */
export function isFrenchLocale(locale: string | null | undefined): boolean {
  if (!locale) return true;
  const [language, region, ...rest] = locale.split('-');
  if (language?.toLowerCase() !== 'fr' || rest.length > 0) return false;
  return region === undefined || FRENCH_REGIONS.has(region.toUpperCase());
}

/** Every space becomes U+202F, the minus sign a hyphen and curly apostrophes straight ones. */
export function normaliseFormatted(text: string): string {
  return text.replace(/[\u00a0\u202f\u2009 ]/g, NARROW_NBSP).replace(/\u2212/g, '-').replace(/[\u2018\u2019]/g, "'");
}

function groupByThree(digits: string): string {
  return digits.replace(/\B(?=(\d{3})+(?!\d))/g, NARROW_NBSP);
}

/** Sign, whole units and the two-digit fraction of an amount in minor units, as text. */
function decimalParts(amount: number): { negative: boolean; whole: string; fraction: string } {
  const absolute = Math.abs(amount);
  return {
    negative: amount < 0,
    whole: String(Math.floor(absolute / 100)),
    fraction: String(absolute % 100).padStart(2, '0'),
  };
}

function frenchNumber(amount: number, currency: CurrencyCode): string {
  const { negative, whole, fraction } = decimalParts(roundToMinorStep(amount, currency));
  const decimals = CURRENCIES[currency].decimals === 0 ? '' : `,${fraction}`;
  return `${negative ? '-' : ''}${groupByThree(whole)}${decimals}`;
}

const NUMBER_PARTS = new Set(['integer', 'group', 'decimal', 'fraction']);

function platformParts(amount: number, currency: CurrencyCode, locale: string): Intl.NumberFormatPart[] {
  const rounded = roundToMinorStep(amount, currency);
  const { negative, whole, fraction } = decimalParts(rounded);
  const decimals = CURRENCIES[currency].decimals;
  const formatter = new Intl.NumberFormat(locale, {
    style: 'currency',
    currency,
    currencyDisplay: 'narrowSymbol',
    minimumFractionDigits: decimals,
    maximumFractionDigits: decimals,
  });
  // A decimal string keeps the platform away from binary fractions of the amount.
  return formatter.formatToParts(`${negative ? '-' : ''}${whole}.${fraction}` as `${number}`);
}

const isBlankLiteral = (part: Intl.NumberFormatPart | undefined): boolean => part?.type === 'literal' && part.value.trim() === '';

function platformCurrency(amount: number, currency: CurrencyCode, locale: string, withSymbol: boolean): string {
  const parts = platformParts(amount, currency, locale);
  const symbol = CURRENCIES[currency].symbol;
  const spaced = /\p{L}/u.test(symbol);
  let text = '';
  parts.forEach((part, index) => {
    const before = parts[index - 1];
    const after = parts[index + 1];
    if (part.type === 'currency') {
      if (!withSymbol) return;
      const gapBefore = spaced && before !== undefined && NUMBER_PARTS.has(before.type);
      const gapAfter = spaced && after !== undefined && NUMBER_PARTS.has(after.type);
      text += `${gapBefore ? NARROW_NBSP : ''}${symbol}${gapAfter ? NARROW_NBSP : ''}`;
      return;
    }
    // Without the symbol, the space that set it apart goes with it.
    if (!withSymbol && isBlankLiteral(part) && (before?.type === 'currency' || after?.type === 'currency')) return;
    text += part.value;
  });
  return normaliseFormatted(text).trim();
}

/** Formats an amount in minor units: 1 234,50 € in French, the platform's form elsewhere. */
export function formatAmount(amount: number, currency: CurrencyCode, locale: string | null | undefined): string {
  if (isFrenchLocale(locale)) return normaliseFormatted(`${frenchNumber(amount, currency)} ${CURRENCIES[currency].symbol}`);
  return platformCurrency(amount, currency, locale as string, true);
}

/** The same number text without the currency. */
export function formatAmountWithoutSymbol(amount: number, currency: CurrencyCode, locale: string | null | undefined): string {
  if (isFrenchLocale(locale)) return frenchNumber(amount, currency);
  return platformCurrency(amount, currency, locale as string, false);
}

/** "+1,00 €" or "−1,00 €" (U+2212); zero plainly. */
export function formatSignedAmount(amount: number, currency: CurrencyCode, locale: string | null | undefined): string {
  if (amount === 0) return formatAmount(0, currency, locale);
  return `${amount > 0 ? '+' : MINUS}${formatAmount(Math.abs(amount), currency, locale)}`;
}

const roundTwoDecimals = (value: number): number => roundToDecimals(value, 2);

/** A plain number with at most two decimals, a comma in French locales. */
export function formatPlainNumber(value: number, locale: string | null | undefined): string {
  const text = String(roundTwoDecimals(value));
  return isFrenchLocale(locale) ? text.replace('.', ',') : text;
}

export function formatPercent(value: number, locale: string | null | undefined): string {
  if (isFrenchLocale(locale)) return `${formatPlainNumber(value, locale)}${NARROW_NBSP}%`;
  const formatter = new Intl.NumberFormat(locale as string, { style: 'percent', maximumFractionDigits: 2 });
  return normaliseFormatted(formatter.format(roundTwoDecimals(value) / 100));
}

/** "," for French locales or when the locale writes 1.5 EUR with a comma, else ".". */
export function decimalMarkOf(locale: string | null | undefined): ',' | '.' {
  if (isFrenchLocale(locale)) return ',';
  const written = new Intl.NumberFormat(locale as string, { style: 'currency', currency: 'EUR' }).format(1.5);
  return written.includes('1,5') ? ',' : '.';
}

/** An amount for spreadsheets: sign, ungrouped units, the mark and two digits (none without decimals). */
export function formatExportAmount(amount: number, currency: CurrencyCode, mark: ',' | '.'): string {
  const { negative, whole, fraction } = decimalParts(roundToMinorStep(amount, currency));
  const decimals = CURRENCIES[currency].decimals === 0 ? '' : `${mark}${fraction}`;
  return `${negative ? '-' : ''}${whole}${decimals}`;
}

export type DiscountInput = { readonly type: 'percent'; readonly value: number } | { readonly type: 'amount'; readonly value: number };

/** A line's discount as the cashier typed it, else what it took. */
export function formatLineDiscount(
  input: DiscountInput | null | undefined,
  appliedCents: number,
  currency: CurrencyCode,
  locale: string | null | undefined,
): string {
  if (input?.type === 'percent') return formatPercent(input.value, locale);
  if (input?.type === 'amount') return formatAmount(input.value, currency, locale);
  return formatAmount(appliedCents, currency, locale);
}

/** Documents get no-break spaces they can print and a plain dash for arrows. */
export function replaceForPrint(text: string): string {
  return text.replace(/\u202f/g, '\u00a0').replace(/→/g, '-');
}

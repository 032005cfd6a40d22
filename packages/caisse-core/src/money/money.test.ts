import fc from 'fast-check';
import { describe, expect, it, test } from 'vitest';
import { CURRENCIES, providerUnitsToMinor, roundToCashStep, roundToMinorStep, isCurrencyCode, CURRENCY_CODES } from './currencies.ts';
import { divideRounded, percentOf, roundHalfAwayFromZero } from './rounding.ts';
import { parseMoneyInput } from './parse.ts';
import { formatAmount, formatAmountWithoutSymbol } from './format.ts';
import { displayLocale } from './displayLocale.ts';
import { COUNTRY_PROFILES } from '../countries/lookup.ts';
import { DOCUMENT_LANGUAGES } from '../payments/labels.ts';

describe('rounding', () => {
  it.each([
    [2.5, 3], [-2.5, -3], [-0.4, 0], [0.4, 0], [1.4999, 1], [-1.5, -2], [0, 0], [-0, 0],
  ])('rounds %d half away from zero to %d', (value, expected) => {
    expect(Object.is(roundHalfAwayFromZero(value), expected)).toBe(true);
  });

  it.each([
    [5, 2, 3], [-5, 2, -3], [-1, 3, 0], [7, 2, 4], [10, 4, 3], [-10, 4, -3],
    [9_007_199_254_740_991, 2, 4_503_599_627_370_496],
  ])('divides %d by %d exactly to %d', (n, d, expected) => {
    expect(Object.is(divideRounded(n, d), expected)).toBe(true);
  });

  it('takes a percent as written, not as its binary value', () => {
    // 10.004 % of 100,00 € is 10,004 € → 1000 cents; 1.005 % of 1000 cents is 10.05 → 10.
    expect(percentOf(10000, 10.004)).toBe(1000);
    expect(percentOf(1000, 1.005)).toBe(10);
    expect(percentOf(150, 50)).toBe(75);
    expect(percentOf(1, 50)).toBe(1);
  });
});

describe('currency steps', () => {
  it('lists the currencies in settings order', () => {
    expect(CURRENCY_CODES).toEqual(['EUR', 'USD', 'CHF', 'CAD', 'PLN', 'XOF', 'GBP']);
    expect(isCurrencyCode('XOF')).toBe(true);
    expect(isCurrencyCode('JPY')).toBe(false);
    expect(isCurrencyCode('toString')).toBe(false);
  });

  it.each([
    ['CHF', 1233, 1235], ['CHF', 1232, 1230], ['CAD', 1233, 1235], ['CAD', -1233, -1235],
    ['EUR', 1233, 1233], ['XOF', 150050, 150100], ['XOF', 150049, 150000], ['XOF', -150050, -150100],
  ] as const)('rounds %s %d to the cash step: %d', (currency, amount, expected) => {
    expect(roundToCashStep(amount, currency)).toBe(expected);
  });

  it('keeps every XOF amount a whole franc', () => {
    expect(roundToMinorStep(15050, 'XOF')).toBe(15100);
    expect(roundToMinorStep(12.5, 'EUR')).toBe(13);
    expect(roundToMinorStep(-12.5, 'EUR')).toBe(-13);
    expect(providerUnitsToMinor(1500, 'XOF')).toBe(150000);
    expect(providerUnitsToMinor(1500, 'EUR')).toBe(1500);
  });
});

describe('parseMoneyInput', () => {
  it.each([
    ['12,5', 'EUR', 1250],
    ['1 234,56 €', 'EUR', 123456],
    ['1\u202f234,56\u00a0€', 'EUR', 123456],
    ['1.234,56', 'EUR', 123456],
    ['1,234.56', 'USD', 123456],
    ['1.234.567', 'EUR', 123456700],
    ['1,234,567', 'EUR', 123456700],
    ['1.234.567,89', 'EUR', 123456789],
    ["1'234.50 CHF", 'CHF', 123450],
    ['+5', 'EUR', 500],
    ['0', 'EUR', 0],
    ['12,50', 'EUR', 1250],
    ['3,9900', 'EUR', 399],
    ['1 500 F CFA', 'XOF', 150000],
    // A symbol written with narrow spaces, as the formatter writes it.
    ['1\u202f500\u202fF\u202fCFA', 'XOF', 150000],
    ['$\u202fCA\u202f1,234.50', 'CAD', 123450],
    // Without decimals, three digits after a lone mark can only be a group.
    ['F CFA 1,500', 'XOF', 150000],
    ['1.500', 'XOF', 150000],
    ['1,00', 'XOF', 100],
    ['12.', 'EUR', 1200],
    [',5', 'EUR', 50],
  ] as const)('reads %j in %s as %d', (text, currency, cents) => {
    expect(parseMoneyInput(text, currency)).toEqual({ kind: 'amount', cents });
  });

  it.each([
    ['1,234', 'EUR', 'ambiguous_separator'],
    ['12.345', 'EUR', 'ambiguous_separator'],
    // Three digits after a lone mark are refused whatever they are.
    ['3,999', 'EUR', 'ambiguous_separator'],
    ['3,990', 'EUR', 'ambiguous_separator'],
    ['-5', 'EUR', 'negative'],
    ['(5)', 'EUR', 'negative'],
    ['12a', 'EUR', 'not_a_number'],
    ['.', 'EUR', 'not_a_number'],
    ['1,2.3,4', 'EUR', 'not_a_number'],
    // Grouping marks only ever set off groups of three digits.
    ['12,5,0', 'EUR', 'not_a_number'],
    ['1.234.56', 'EUR', 'not_a_number'],
    ['12,34.56', 'EUR', 'not_a_number'],
    ['1234.567.890', 'EUR', 'not_a_number'],
    ['.123.456', 'EUR', 'not_a_number'],
    ['1,5.000,00', 'EUR', 'not_a_number'],
    // "Three digits" after a lone mark means digits.
    ['9.6(7', 'EUR', 'not_a_number'],
    ['9,6a7', 'EUR', 'not_a_number'],
    ['1,5', 'XOF', 'too_precise'],
    ['99999999999999999', 'EUR', 'not_a_number'],
    ['3,9901', 'EUR', 'too_precise'],
    ['12,50', 'XOF', 'too_precise'],
  ] as const)('refuses %j in %s: %s', (text, currency, reason) => {
    expect(parseMoneyInput(text, currency)).toEqual({ kind: 'refused', reason });
  });

  it.each(['', '   ', '€', ' F CFA '])('reads %j as absent', (text) => {
    expect(parseMoneyInput(text, text.includes('CFA') ? 'XOF' : 'EUR')).toEqual({ kind: 'absent' });
  });
});

// Every supported language in a shop of every profiled country (and none), plus no locale at all.
const DISPLAY_LOCALES = [
  null,
  ...new Set(DOCUMENT_LANGUAGES.flatMap((language) => ['', ...Object.keys(COUNTRY_PROFILES)].map((country) => displayLocale(language, country)))),
];

describe('parseMoneyInput reads back what formatAmount writes', () => {
  const rows = CURRENCY_CODES.flatMap((currency) => DISPLAY_LOCALES.map((locale) => [currency, locale] as const));
  test.for(rows)('%s in %s', ([currency, locale]) => {
    const step = CURRENCIES[currency].minorStep;
    // Up to fifteen digits, so every grouping shape comes up; fast-check leans to small amounts too.
    const amounts = fc.integer({ min: 0, max: 10 ** 15 / step }).map((units) => units * step);
    fc.assert(
      fc.property(amounts, (cents) => {
        for (const text of [formatAmount(cents, currency, locale), formatAmountWithoutSymbol(cents, currency, locale)]) {
          expect({ text, read: parseMoneyInput(text, currency) }).toEqual({ text, read: { kind: 'amount', cents } });
        }
      }),
      { numRuns: 60, examples: [[0], [100], [100000], [123456700], [99999999900]] },
    );
  });
});

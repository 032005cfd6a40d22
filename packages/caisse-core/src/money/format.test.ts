import { describe, expect, it } from 'vitest';
import {
  decimalMarkOf,
  formatAmount,
  formatAmountWithoutSymbol,
  formatExportAmount,
  formatLineDiscount,
  formatPercent,
  formatPlainNumber,
  formatSignedAmount,
  isFrenchLocale,
  replaceForPrint,
} from './format.ts';
import { displayLocale } from './displayLocale.ts';

// Narrow no-break spaces written as "_" so the expected texts stay readable.
const n = (text: string): string => text.replace(/_/g, '\u202f');

describe('formatAmount', () => {
  it.each([
    [123450, 'EUR', null, '1_234,50_€'],
    [123450, 'EUR', 'fr', '1_234,50_€'],
    [-123450, 'EUR', 'fr-BE', '-1_234,50_€'],
    [0, 'EUR', 'fr-MC', '0,00_€'],
    [1, 'EUR', 'fr-LU', '0,01_€'],
    [-1, 'EUR', 'fr', '-0,01_€'],
    [150000, 'XOF', 'fr', '1_500_F_CFA'],
    [900719925474099, 'EUR', 'fr', '9_007_199_254_740,99_€'],
    [123450, 'CAD', 'fr-CA', '1_234,50_$_CA'],
    [123450, 'CHF', 'fr-CH', '1_234.50_CHF'],
    [123450, 'CHF', 'de-CH', "CHF_1'234.50"],
    [123450, 'EUR', 'en-GB', '€1,234.50'],
    [-123450, 'USD', 'en-US', '-$1,234.50'],
    [150000, 'XOF', 'en-GB', 'F_CFA_1,500'],
    [-150000, 'XOF', 'en-US', '-F_CFA_1,500'],
    [123450, 'CAD', 'en-CA', '$_CA_1,234.50'],
    [123450, 'EUR', 'de-DE', '1.234,50_€'],
    [123450, 'EUR', 'nl-NL', '€_1.234,50'],
    [123450, 'GBP', 'en-GB', '£1,234.50'],
  ] as const)('formats %d %s in %s as %s', (amount, currency, locale, expected) => {
    expect(formatAmount(amount, currency, locale)).toBe(n(expected));
  });

  it('rounds to the minor step before writing', () => {
    expect(formatAmount(150050, 'XOF', 'fr')).toBe(n('1_501_F_CFA'));
  });

  it.each([
    [123450, 'EUR', 'fr', '1_234,50'],
    [150000, 'XOF', 'fr', '1_500'],
    [-150000, 'XOF', 'en-US', '-1,500'],
    [123450, 'EUR', 'nl-NL', '1.234,50'],
  ] as const)('writes %d %s in %s without symbol as %s', (amount, currency, locale, expected) => {
    expect(formatAmountWithoutSymbol(amount, currency, locale)).toBe(n(expected));
  });

  it('signs amounts with + and U+2212, zero plainly', () => {
    expect(formatSignedAmount(0, 'EUR', 'fr')).toBe(n('0,00_€'));
    expect(formatSignedAmount(250, 'EUR', 'fr')).toBe(n('+2,50_€'));
    expect(formatSignedAmount(-250, 'EUR', 'fr')).toBe(n('\u22122,50_€'));
  });
});

describe('numbers, percents and marks', () => {
  it.each([
    [5.5, 'fr', '5,5_%'],
    [20, null, '20_%'],
    [12.345, 'fr', '12,35_%'],
    [12.345, 'en-GB', '12.35%'],
    [20, 'de-DE', '20_%'],
  ] as const)('formats %d %% in %s as %s', (value, locale, expected) => {
    expect(formatPercent(value, locale)).toBe(n(expected));
  });

  it('writes plain numbers and export amounts', () => {
    expect(formatPlainNumber(2.005, 'fr')).toBe('2,01');
    expect(formatPlainNumber(2.5, 'en-GB')).toBe('2.5');
    expect(formatExportAmount(-123456, 'EUR', ',')).toBe('-1234,56');
    expect(formatExportAmount(5, 'EUR', '.')).toBe('0.05');
    expect(formatExportAmount(150000, 'XOF', ',')).toBe('1500');
  });

  it.each([
    [null, ','], ['fr', ','], ['de-DE', ','], ['en-GB', '.'], ['en-US', '.'], ['pl-PL', ','],
  ] as const)('takes the decimal mark of %s as %s', (locale, mark) => {
    expect(decimalMarkOf(locale)).toBe(mark);
  });

  it.each([
    [null, true], ['fr', true], ['fr-FR', true], ['fr-be', true], ['fr-CH', false], ['fr-CA', false], ['en-FR', false],
  ] as const)('counts %s as French: %s', (locale, french) => {
    expect(isFrenchLocale(locale)).toBe(french);
  });

  it('shows a line discount as typed, else as applied', () => {
    expect(formatLineDiscount({ type: 'percent', value: 10 }, 500, 'EUR', 'fr')).toBe(n('10_%'));
    expect(formatLineDiscount({ type: 'amount', value: 300 }, 300, 'EUR', 'fr')).toBe(n('3,00_€'));
    expect(formatLineDiscount(null, 125, 'EUR', 'fr')).toBe(n('1,25_€'));
  });

  it('prepares text for documents', () => {
    expect(replaceForPrint(n('1_234,50_€ → 2'))).toBe('1\u00a0234,50\u00a0€ - 2');
  });
});

describe('displayLocale', () => {
  it.each([
    ['fr', 'FR', 'fr-FR'],
    ['fr', 'GP', 'fr-FR'],
    ['de', 'CH', 'de-CH'],
    ['it', 'US', 'it'],
    ['en', 'CH', 'en-CH'],
    ['en', '', 'en-GB'],
  ])('shows %s in a %s shop as %s', (language, country, expected) => {
    expect(displayLocale(language, country)).toBe(expected);
  });
});

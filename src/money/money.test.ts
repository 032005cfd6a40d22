import { afterEach, describe, expect, it } from 'vitest';
import {
  activeCurrency, clearMoneyContext, decimalMark, displayLocaleOfShop, formatDiscount, formatExportMoney, formatMoney,
  formatSignedMoney, legalCountryOfShop, parseMoney, setActiveCurrency, setMoneyContext, NO_ACTIVE_CURRENCY,
} from './index.ts';

const n = (text: string): string => text.replace(/_/g, '\u202f');

describe('money module', () => {
  afterEach(clearMoneyContext);

  it('refuses to format before a currency is active', () => {
    expect(() => formatMoney(100)).toThrow(NO_ACTIVE_CURRENCY);
  });

  it.each([
    [{ currency: 'CHF', locale: 'de-CH', legal_country_code: 'ch' }, 'CHF', 'de-CH', 'CH', 123450, "CHF_1'234.50"],
    [{ currency: 'XOF', locale: 'fr', legal_country_code: 'SN' }, 'XOF', 'fr', 'SN', 123400, '1_234_F_CFA'],
    [{ currency: 'JPY', locale: 'ja-JP' }, 'EUR', null, null, 123450, '1_234,50_€'],
    [{ currency: 'EUR', locale: 'not a tag' }, 'EUR', null, null, 123450, '1_234,50_€'],
    [null, 'EUR', null, null, 123450, '1_234,50_€'],
  ])('takes the shop record %j', (shop, currency, locale, country, amount, formatted) => {
    setMoneyContext(shop);
    expect(activeCurrency()).toBe(currency);
    expect(displayLocaleOfShop()).toBe(locale);
    expect(legalCountryOfShop()).toBe(country);
    expect(formatMoney(amount)).toBe(n(formatted));
  });

  it('formats, signs, exports and parses in the active currency', () => {
    setActiveCurrency('EUR');
    expect(formatSignedMoney(-5)).toBe(n('\u22120,05_€'));
    expect(formatExportMoney(-123456)).toBe('-1234,56');
    expect(decimalMark()).toBe(',');
    expect(formatDiscount({ type: 'percent', value: 12.5 }, 0)).toBe(n('12,5_%'));
    expect(parseMoney('12,5')).toEqual({ kind: 'amount', cents: 1250 });
    setActiveCurrency('XOF');
    expect(parseMoney('12,50')).toEqual({ kind: 'refused', reason: 'too_precise' });
  });

  it('clears everything when no shop is selected', () => {
    setMoneyContext({ currency: 'GBP', locale: 'en-GB', legal_country_code: 'GB' });
    clearMoneyContext();
    expect(() => activeCurrency()).toThrow(NO_ACTIVE_CURRENCY);
    expect(displayLocaleOfShop()).toBeNull();
  });
});

import { describe, expect, it, test } from 'vitest';
import { compareRateKeys, rateKey, rateKeyFromWire, rateKeyToWire } from './rateKey.ts';
import { exemptBase, splitLine, splitTtc, taxFromHt } from './split.ts';
import { treatmentFitsCustomer } from './treatments.ts';
import { sameVatNumber, splitVatNumber } from './vatNumber.ts';
import { EXEMPT_TREATMENTS, vatRegimeOf, type VatTreatment } from './vocabulary.ts';

describe('splitTtc', () => {
  it.each([
    [10000, 20, 'EUR', 8333, 1667],
    [10000, 5.5, 'EUR', 9479, 521],
    [10000, 8.5, 'EUR', 9217, 783],
    [10000, 2.1, 'EUR', 9794, 206],
    [10000, 8.1, 'CHF', 9251, 749],
    [10000, 0, 'EUR', 10000, 0],
    [1, 20, 'EUR', 1, 0],
    [-10000, 20, 'EUR', -8333, -1667],
    [0, 20, 'EUR', 0, 0],
    [150000, 18, 'XOF', 127100, 22900],
    [900_719_925_474_099, 20, 'EUR', 750_599_937_895_083, 150_119_987_579_016],
  ] as const)('splits %d at %d %% in %s into %d HT and %d VAT', (amount, rate, currency, ht, vat) => {
    expect(splitTtc(amount, rate, currency)).toEqual({ htCents: ht, vatCents: vat, ttcCents: amount });
  });

  it('never gives minus zero', () => {
    expect(Object.is(splitTtc(-1, 20, 'EUR').vatCents, 0)).toBe(true);
  });

  it('adds tax on a tax-exclusive amount', () => {
    expect(taxFromHt(8333, 20, 'EUR')).toEqual({ htCents: 8333, vatCents: 1667, ttcCents: 10000 });
    expect(taxFromHt(1000, 5.5, 'EUR')).toEqual({ htCents: 1000, vatCents: 55, ttcCents: 1055 });
    expect(taxFromHt(-1000, 5.5, 'EUR')).toEqual({ htCents: -1000, vatCents: -55, ttcCents: -1055 });
    expect(taxFromHt(100000, 18, 'XOF')).toEqual({ htCents: 100000, vatCents: 18000, ttcCents: 118000 });
  });

  it('refuses a rate outside 0..100', () => {
    expect(() => splitTtc(100, 120, 'EUR')).toThrow(RangeError);
    expect(() => splitTtc(100, Number.NaN, 'EUR')).toThrow(RangeError);
  });
});

// XOF counts in hundredths but exists only in whole francs: each figure is rounded once, from
// its exact value, to the franc. Rounding to the hundredth first turns 0,495 F into 0,50 F, then 1 F.
describe('whole-franc rounding', () => {
  test.for([
    ['tax on 9 F at 5.5 % (exact 0,495 F)', () => taxFromHt(900, 5.5, 'XOF'), { htCents: 900, vatCents: 0, ttcCents: 900 }],
    ['tax on 10 F at 5.5 % (exact 0,55 F)', () => taxFromHt(1000, 5.5, 'XOF'), { htCents: 1000, vatCents: 100, ttcCents: 1100 }],
    ['48 F split at 5.5 % (exact 45,497 F HT)', () => splitTtc(4800, 5.5, 'XOF'), { htCents: 4500, vatCents: 300, ttcCents: 4800 }],
    ['a margin line of 48 F over no cost', () => splitLine(4800, 5.5, 'margin', 0, 'XOF', 'standard'), { htCents: 4500, vatCents: 300, ttcCents: 4800 }],
  ] as const)('%s', ([, compute, expected], { expect }) => {
    expect(compute()).toEqual(expected);
  });

  test.for([
    // 1,50 F a unit is 1,25 F before tax: 1 F each, not 2 F from a unit price rounded first.
    [600, 4, 20, 400],
    [-600, 4, 20, -400],
    [354000, 3, 18, 300000],
  ] as const)('the exempt base of %d over %d units at rate %d is %d', ([gross, units, rate, expected], { expect }) => {
    expect(exemptBase(gross, units, rate, 'XOF')).toBe(expected);
  });
});

describe('splitLine', () => {
  it.each([
    ['margin sold above cost', 15000, 'margin', 10000, 'standard', { htCents: 14167, vatCents: 833, ttcCents: 15000 }],
    ['margin sold below cost', 8000, 'margin', 10000, 'standard', { htCents: 8000, vatCents: 0, ttcCents: 8000 }],
    ['margin refund', -15000, 'margin', 10000, 'standard', { htCents: -14167, vatCents: -833, ttcCents: -15000 }],
    ['margin without cost', 1200, 'margin', undefined, 'standard', { htCents: 1000, vatCents: 200, ttcCents: 1200 }],
    ['normal', 10000, 'normal', undefined, 'standard', { htCents: 8333, vatCents: 1667, ttcCents: 10000 }],
    ['exempt normal', 2499, 'normal', undefined, 'export', { htCents: 2499, vatCents: 0, ttcCents: 2499 }],
    ['exempt margin', 15000, 'margin', 10000, 'diplomatic', { htCents: 15000, vatCents: 0, ttcCents: 15000 }],
  ] as const)('%s', (_, amount, scheme, cost, treatment, expected) => {
    expect(splitLine(amount, 20, scheme, cost, 'EUR', treatment)).toEqual(expected);
  });
});

describe('exemptBase', () => {
  it('rounds each unit once', () => {
    expect(exemptBase(3000, 3, 20, 'EUR')).toBe(2499);
    expect(exemptBase(-3000, 3, 20, 'EUR')).toBe(-2499);
    expect(exemptBase(0, 1, 20, 'EUR')).toBe(0);
    expect(exemptBase(354000, 3, 18, 'XOF')).toBe(300000);
  });

  it.each([
    [1000, 0], [1000, 1.5], [1000, 3], [1000, -2],
  ])('refuses a gross of %d over %d units', (gross, units) => {
    expect(() => exemptBase(gross, units, 20, 'EUR')).toThrow(`exemptBase: a gross of ${gross} is not ${units} whole units`);
  });
});

describe('rate keys', () => {
  it('writes keys and their wire form', () => {
    expect(rateKey({ vatRate: 20, vatScheme: 'normal', vatTreatment: 'standard' })).toBe('normal|20');
    expect(rateKey({ vatRate: 5.5, vatScheme: 'margin', vatTreatment: 'export' })).toBe('margin|5.5|export');
    expect(rateKeyToWire({ vatRate: 20, vatScheme: 'normal', vatTreatment: 'standard' })).toEqual({ vat_rate: 20 });
    expect(rateKeyToWire({ vatRate: 20, vatScheme: 'margin', vatTreatment: 'export' })).toEqual({
      vat_rate: 20, vat_scheme: 'margin', vat_treatment: 'export',
    });
    expect(rateKeyFromWire({ vat_rate: 10 })).toEqual({ vatRate: 10, vatScheme: 'normal', vatTreatment: 'standard' });
  });

  it('sorts by rate, then scheme, then treatment', () => {
    const keys = [
      { vatRate: 5.5, vatScheme: 'normal', vatTreatment: 'standard' },
      { vatRate: 20, vatScheme: 'margin', vatTreatment: 'standard' },
      { vatRate: 20, vatScheme: 'normal', vatTreatment: 'diplomatic' },
      { vatRate: 20, vatScheme: 'normal', vatTreatment: 'standard' },
    ] as const;
    expect([...keys].sort((a, b) => compareRateKeys(a, b)).map(rateKey)).toEqual([
      'normal|20', 'normal|20|diplomatic', 'margin|20', 'normal|5.5',
    ]);
    expect([...keys].sort((a, b) => compareRateKeys(a, b, 'ascending')).map(rateKey)[0]).toBe('normal|5.5');
  });

  it('reads an unknown regime as none', () => {
    expect(vatRegimeOf('small_business_exempt')).toBe('small_business_exempt');
    expect(vatRegimeOf('micro')).toBeNull();
  });
});

describe('treatmentFitsCustomer', () => {
  const company = (billingCountryCode: string, vatNumber = '') => ({ type: 'company', billingCountryCode, vatNumber });
  const person = (billingCountryCode: string) => ({ type: 'individual', billingCountryCode });
  const fitting = (customer: Parameters<typeof treatmentFitsCustomer>[1]): VatTreatment[] =>
    EXEMPT_TREATMENTS.filter((treatment) => treatmentFitsCustomer(treatment, customer));

  it.each([
    ['a company in Monaco', company('MC', 'FR123'), ['diplomatic']],
    ['a company in Réunion', company('RE', 'X'), ['diplomatic']],
    ['a private customer in Switzerland', person('CH'), ['export', 'diplomatic']],
    ['a company in Switzerland', company(' ch '), ['export', 'non_eu_b2b_services', 'diplomatic']],
    ['a German company with a number', company('DE', 'DE123456789'), ['eu_b2b_goods', 'eu_reverse_charge_services', 'diplomatic']],
    ['a German company without a number', company('DE', '  '), ['diplomatic']],
    ['a German private customer', person('DE'), ['diplomatic']],
    ['a customer without a country', company(''), ['diplomatic']],
    ['no customer', null, []],
  ] as const)('%s fits %j', (_, customer, expected) => {
    expect(fitting(customer)).toEqual(expected);
    expect(treatmentFitsCustomer('standard', customer)).toBe(true);
  });
});

describe('splitVatNumber', () => {
  it.each([
    ['fr 11 123.456.782', 'FR', { country: 'FR', number: '11123456782' }],
    ['123456789', 'GR', { country: 'EL', number: '123456789' }],
    ['CHE-123.456.788', 'CH', { country: 'CH', number: 'E123456788' }],
    ['BE0123/456-789', 'FR', { country: 'BE', number: '0123456789' }],
    ['FR1', 'FR', null],
    ['FR12345678901234567', 'FR', null],
    ['DE12#4', 'DE', null],
  ] as const)('splits %j', (text, country, expected) => {
    expect(splitVatNumber(text, country)).toEqual(expected);
  });

  it('compares split numbers part by part', () => {
    expect(sameVatNumber(splitVatNumber('FR11123456782', 'FR'), splitVatNumber('11 123 456 782', 'FR'))).toBe(true);
    expect(sameVatNumber(splitVatNumber('FR11123456782', 'FR'), splitVatNumber('11123456782', 'BE'))).toBe(false);
    expect(sameVatNumber(null, null)).toBe(false);
  });
});

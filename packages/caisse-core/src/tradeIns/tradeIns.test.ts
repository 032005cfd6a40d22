import { describe, expect, test } from 'vitest';
import { countryProfileOf } from '../countries/lookup.ts';
import { firstDuplicateTradeIn } from './tradeInDuplicates.ts';
import { parseTradeInPreset } from './tradeInPreset.ts';
import { sellerProblems } from './sellerRules.ts';
import { tradeInSellerSchema, tradeInsWireSchema, type TradeInSellerWire } from './tradeInWire.ts';

const bike = { product_id: 'p-1', condition: 'used', value_cents: 12_000, resale_price_cents: 25_000, kind: 'bike', brand: 'Lapierre', model: 'Sensium' };

describe('trade-ins on the wire', () => {
  test.for([
    ['one object', [bike], true],
    ['ten objects', Array.from({ length: 10 }, () => bike), true],
    ['eleven objects', Array.from({ length: 11 }, () => bike), false],
    ['none', [], false],
    ['a value of 0', [{ ...bike, value_cents: 0 }], false],
    ['a value in a fraction of a cent', [{ ...bike, value_cents: 10.5 }], false],
    ['a negative resale price', [{ ...bike, resale_price_cents: -1 }], false],
    ['a resale price of 0', [{ ...bike, resale_price_cents: 0 }], true],
    ['an unknown kind', [{ ...bike, kind: 'tractor' }], false],
    ['a condition other than used or refurbished', [{ ...bike, condition: 'new' }], false],
    ['an empty serial', [{ ...bike, serial_number: '  ' }], false],
    ['a serial of 121 characters', [{ ...bike, serial_number: 'S'.repeat(121) }], false],
    ['a note of 501 characters', [{ ...bike, note: 'n'.repeat(501) }], false],
    ['no article', [{ ...bike, product_id: '' }], false],
  ] as const)('%s: accepted %s', ([, items, accepted]) => {
    const parsed = tradeInsWireSchema.safeParse(items);
    expect(parsed.success).toBe(accepted);
    if (!parsed.success) expect(parsed.error.issues[0]!.message).toBe('INVALID_TRADE_IN');
  });
});

describe('duplicates on one ticket', () => {
  const item = (productId: string, serialNumber: string | null, fnuciNumber: string | null) => ({ productId, serialNumber, fnuciNumber });
  test.for([
    ['one marking number on two articles', [item('a', null, 'FN-1'), item('b', null, ' fn-1 ')], { index: 1, field: 'fnuci_number' }],
    ['one serial on one article', [item('a', 'S1', null), item('a', 's1', null)], { index: 1, field: 'serial_number' }],
    ['one serial on two articles', [item('a', 'S1', null), item('b', 'S1', null)], null],
    ['objects without identifiers', [item('a', null, null), item('a', null, null)], null],
  ] as const)('%s', ([, items, expected]) => {
    expect(firstDuplicateTradeIn(items)).toEqual(expected);
  });
});

const complete: TradeInSellerWire = {
  seller_kind: 'private',
  full_name: 'Camille Martin',
  address_line: '3 rue des Lilas',
  postal_code: '69003',
  city: 'Lyon',
  country_code: 'FR',
  id_document_kind: 'national_id',
  id_document_number: 'X4RTBPFW4',
  id_document_issued_on: '2019-05-02',
  birth_date: '1990-01-31',
  birth_place: 'Grenoble',
};
const without = (...fields: (keyof TradeInSellerWire)[]) => Object.fromEntries(Object.entries(complete).filter(([field]) => !fields.includes(field as keyof TradeInSellerWire)));
const identity = ['full_name', 'address_line', 'id_document_number', 'birth_date', 'birth_place'] as const;

describe('the seller a country asks for', () => {
  test.for([
    ['FR', ['full_name', 'address_line', 'id_document_number']],
    ['DE', ['full_name', 'address_line']],
    ['IT', ['full_name', 'address_line', 'id_document_number', 'birth_date']],
    ['ES', ['full_name', 'address_line', 'id_document_number', 'birth_date', 'birth_place']],
    ['BR', ['full_name', 'address_line', 'id_document_number', 'birth_date', 'birth_place']],
  ] as const)('%s asks for %j', ([country, asked]) => {
    const { missing } = sellerProblems(without(...identity), countryProfileOf(country).usedGoods, '2026-12-27');
    expect(missing.filter((field) => (identity as readonly string[]).includes(field))).toEqual(asked);
  });

  test('an address is its line, postal code, city and country', () => {
    expect(sellerProblems(without('postal_code', 'country_code'), countryProfileOf('DE').usedGoods, '2026-12-27').missing).toEqual(['postal_code', 'country_code']);
  });

  test('a blank field is missing', () => {
    expect(sellerProblems({ ...complete, full_name: '   ' }, countryProfileOf('FR').usedGoods, '2026-12-27').missing).toEqual(['full_name']);
  });

  test('register rules and retention by country', () => {
    expect(['FR', 'IT', 'DE', 'ES'].map((code) => [countryProfileOf(code).usedGoods.register, countryProfileOf(code).usedGoods.retentionYears])).toEqual([
      ['required', 10], ['required', 10], ['not_required', 10], ['unknown', 6],
    ]);
  });
});

describe('seller dates', () => {
  const rules = countryProfileOf('FR').usedGoods;
  test.for([
    ['a document issued before birth', { birth_date: '1990-01-31', id_document_issued_on: '1990-01-30' }, ['id_document_issued_on']],
    ['a document issued on the day of birth', { birth_date: '1990-01-31', id_document_issued_on: '1990-01-31' }, []],
    ['a birth date tomorrow', { birth_date: '2026-12-28', id_document_issued_on: null }, []],
    ['a birth date after tomorrow', { birth_date: '2026-12-29', id_document_issued_on: null }, ['birth_date']],
    ['a document issued after tomorrow, across the year end', { id_document_issued_on: '2027-01-01' }, ['id_document_issued_on']],
  ] as const)('%s', ([, dates, invalid]) => {
    expect(sellerProblems({ ...complete, ...dates }, rules, '2026-12-27').invalid).toEqual(invalid);
  });

  test('a day that does not exist is refused by the shape', () => {
    expect(tradeInSellerSchema.safeParse({ ...complete, birth_date: '1990-02-30' }).error?.issues[0]?.message).toBe('TRADE_IN_SELLER_INCOMPLETE');
  });
});

describe('the stored preset', () => {
  test.for([
    ['nothing stored', null, { kind: 'bike', condition: 'used' }],
    ['a refurbished ski', '{"kind":"ski","condition":"refurbished"}', { kind: 'ski', condition: 'refurbished' }],
    ['any other condition', '{"kind":"surf","condition":"new"}', { kind: 'surf', condition: 'used' }],
    ['a condition in capitals', '{"kind":"surf","condition":"REFURBISHED"}', { kind: 'surf', condition: 'used' }],
    ['an unknown kind', '{"kind":"tractor","condition":"refurbished"}', { kind: 'bike', condition: 'refurbished' }],
    ['not JSON', 'bike', { kind: 'bike', condition: 'used' }],
    ['a bare value', '"refurbished"', { kind: 'bike', condition: 'used' }],
  ] as const)('%s', ([, stored, preset]) => {
    expect(parseTradeInPreset(stored)).toEqual(preset);
  });
});

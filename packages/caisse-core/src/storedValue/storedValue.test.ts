import { describe, expect, test } from 'vitest';
import { classifyScan, encodeReceiptScanCode } from '../index.ts';
import { GIFT_CARD_AMOUNTS, giftCardValidityEnd } from './giftCardRules.ts';
import {
  groupStoredValueCode,
  isStoredValueCode,
  isStoredValueCodeComplete,
  maskedStoredValueCode,
  normaliseStoredValueCode,
  storedValueKindOf,
} from './storedValueCodes.ts';

describe('stored-value codes', () => {
  test.for([
    // typed, normalised, a code, worth a lookup
    ['cc-abcd efgh jklm', 'CC-ABCDEFGHJKLM', true, true],
    ['CC-ABCD-EFGH-JKLM', 'CC-ABCDEFGHJKLM', true, true],
    [' av-2345-6789-abcd ', 'AV-23456789ABCD', true, true],
    // O, 0, 1 and I are not in the alphabet: never a code, whatever the length.
    ['CC-ABCD-EFGH-JKLO', 'CC-ABCDEFGHJKLO', false, true],
    ['CC-ABCD-EFGH-JKL0', 'CC-ABCDEFGHJKL0', false, true],
    ['AV-1234-5678-92AB', 'AV-1234567892AB', false, true],
    ['CC-ABCD-EFGH-JKLI', 'CC-ABCDEFGHJKLI', false, true],
    // Too short or too long, another prefix.
    ['CC-ABCD-EFGH-JKL', 'CC-ABCDEFGHJKL', false, false],
    ['CC-ABCD-EFGH-JKLMN', 'CC-ABCDEFGHJKLMN', false, true],
    ['XX-ABCDEFGHJKLM', 'XX-ABCDEFGHJKLM', false, true],
  ] as const)('%s reads as %s', ([typed, normalised, valid, complete]) => {
    expect(normaliseStoredValueCode(typed)).toBe(normalised);
    expect(isStoredValueCode(typed)).toBe(valid);
    expect(isStoredValueCodeComplete(typed)).toBe(complete);
  });

  test('a training prefix does not count towards a complete code', () => {
    expect(isStoredValueCodeComplete('ENT-CC-ABCD-EFGH')).toBe(false);
    expect(isStoredValueCodeComplete('ent-cc-abcd-efgh-jklm')).toBe(true);
  });

  test('the prefix names the kind', () => {
    expect(storedValueKindOf('cc-abcd')).toBe('gift_card');
    expect(storedValueKindOf('AV-ABCD')).toBe('credit_note');
    expect(storedValueKindOf('ATL-000123')).toBeNull();
  });

  test('codes are grouped by four and masked to their last four', () => {
    expect(groupStoredValueCode('CC-ABCDEFGHJKLM')).toBe('CC-ABCD-EFGH-JKLM');
    expect(groupStoredValueCode('RCT-000001')).toBe('RCT-000001');
    expect(maskedStoredValueCode('gift_card', 'JKLM')).toBe('CC-••••-••••-JKLM');
    expect(maskedStoredValueCode('credit_note', 'ABCD')).toBe('AV-••••-••••-ABCD');
  });
});

describe('scan classification', () => {
  const receiptCode = encodeReceiptScanCode('TVC-123456', 'RCT-000042')!;
  test.for([
    // A receipt's scan-back code is all digits: it is a ticket before it is an article barcode.
    [receiptCode, 'ticket'],
    ['CC-ABCD-EFGH-JKLM', 'stored_value'],
    ['cc-abcd efgh jklm', 'stored_value'],
    ['AV-23456789ABCD', 'stored_value'],
    ['CC-ABCD-EFGH-JKLO', 'article'],
    ['AV-1234567892AB', 'article'],
    ['ATL-000123', 'work_order'],
    ['atl-1234567', 'work_order'],
    ['ATL-12345', 'article'],
    ['3760123456789', 'article'],
    [`${receiptCode.slice(0, -1)}${(Number(receiptCode.at(-1)) + 1) % 10}`, 'article'],
  ] as const)('%s is a %s code', ([code, kind]) => expect(classifyScan(code)).toBe(kind));
});

describe('giftCardValidityEnd', () => {
  test.for([
    ['2026-01-31', 1, '2026-02-28'],
    ['2028-01-31', 1, '2028-02-29'],
    ['2026-03-15', 12, '2027-03-15'],
    ['2026-11-30', 3, '2027-02-28'],
    ['2026-08-31', 60, '2031-08-31'],
  ] as const)('%s + %i months ends on %s', ([day, months, end]) => expect(giftCardValidityEnd(day, months)).toBe(end));

  test.for([
    ['2026-02-30', 1],
    ['2026-13-01', 1],
    ['31/01/2026', 1],
    ['2026-01-31', 0],
    ['2026-01-31', -1],
    ['2026-01-31', 1.5],
    ['2026-01-31', Number.NaN],
  ] as const)('refuses %s + %s months', ([day, months]) => expect(() => giftCardValidityEnd(day, months)).toThrow(RangeError));
});

test('quick amounts stay under their currency ceiling', () => {
  for (const { quick, ceiling } of Object.values(GIFT_CARD_AMOUNTS)) expect(Math.max(...quick)).toBeLessThan(ceiling);
  expect(GIFT_CARD_AMOUNTS.XOF).toEqual({ quick: [500000, 1000000, 2500000, 5000000], ceiling: 600_000_000 });
});

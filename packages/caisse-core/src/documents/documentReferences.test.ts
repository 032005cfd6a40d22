import { describe, expect, test } from 'vitest';
import { documentReferencesIn, readScanReceiptNumber, scanReceiptNumber } from './documentReferences.ts';

describe('scan receipt numbers', () => {
  test('are padded to six digits and read back', () => {
    expect(scanReceiptNumber(1)).toBe('RCT-000001');
    expect(scanReceiptNumber(1_234_567)).toBe('RCT-1234567');
    expect(readScanReceiptNumber('rct-000042')).toBe(42);
    expect(readScanReceiptNumber('RCT-1234567890123')).toBeNull();
    expect(readScanReceiptNumber('RCT-')).toBeNull();
    expect(() => scanReceiptNumber(0)).toThrow(RangeError);
  });
});

describe('documentReferencesIn', () => {
  test('finds every kind in order, with its training mark', () => {
    const text = 'Échange RCT-000042 et rfd-12, facture FA-2026-17, avoir AV-000123 ; carte CC-ABCDEFGHJKLM, devis DEV-000123, REM-2026-0001, CMD-0004567 puis ENT-RCT-7 et 1234567.';
    expect(documentReferencesIn(text)).toEqual([
      { kind: 'receipt', reference: 'RCT-000042', training: false },
      { kind: 'refund', reference: 'RFD-12', training: false },
      { kind: 'invoice', reference: 'FA-2026-17', training: false },
      { kind: 'credit_note', reference: 'AV-000123', training: false },
      { kind: 'stored_value', reference: 'CC-ABCDEFGHJKLM', training: false },
      { kind: 'quote', reference: 'DEV-000123', training: false },
      { kind: 'remittance', reference: 'REM-2026-0001', training: false },
      { kind: 'order', reference: 'CMD-0004567', training: false },
      { kind: 'receipt', reference: 'RCT-7', training: true },
      { kind: 'number', reference: '1234567', training: false },
    ]);
  });

  test.for([
    'XRCT-000042',
    'RCT-000042B',
    'DEV-12345',
    '12345',
    '12345678901234',
    'CC-ABCDEFGHJKLO',
    'ENTRCT-000042',
  ])('finds nothing in %s', (text) => expect(documentReferencesIn(text)).toEqual([]));
});

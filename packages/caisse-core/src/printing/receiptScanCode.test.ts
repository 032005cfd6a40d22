import { describe, expect, it } from 'vitest';
import { encodeReceiptScanCode, readReceiptScanCode } from './receiptScanCode.ts';

describe('receipt scan code', () => {
  it.each([
    // 17 digits would be odd: the sequence takes a leading zero.
    ['TVC-000001', 'RCT-000128', '296000001000012837'],
    ['TVF-123456789', 'RCT-000001', '28912345678900000119'],
    ['TVC-1234567', 'RCT-123456789012', '297123456712345678901207'],
  ])('encodes %s with %s as %s, and reads it back', (licence, receipt, code) => {
    expect(encodeReceiptScanCode(licence, receipt)).toBe(code);
    expect(readReceiptScanCode(` ${code}\n`)).toEqual({ licenceNumber: licence, receiptNumber: receipt });
  });

  it.each([
    ['too few licence digits', 'TVC-00001', 'RCT-000128'],
    ['too many licence digits', 'TVC-0000000001', 'RCT-000128'],
    ['an unknown licence prefix', 'TVX-000001', 'RCT-000128'],
    ['a receipt number padded beyond its canonical form', 'TVC-000001', 'RCT-0000128'],
    ['a receipt number padded short of it', 'TVC-000001', 'RCT-128'],
    ['a receipt sequence of 13 digits', 'TVC-000001', 'RCT-1234567890123'],
    ['another kind of number', 'TVC-000001', 'FAC-000128'],
  ])('has no code for %s', (_, licence, receipt) => {
    expect(encodeReceiptScanCode(licence, receipt)).toBeNull();
  });

  it.each([
    ['altered check digits', '296000001000012838'],
    ['swapped digits', '296000001000021837'],
    ['an odd length', '29600000100001283'],
    ['an unknown marker', '396000001000012837'],
    ['a letter', '29600000100001283a'],
    ['nothing', '  '],
    ['a licence digit count out of range', '2950000100012858'],
    // Checks out, but padded otherwise than this till encodes: not one of our receipts.
    ['a valid check over a non-canonical sequence', '29600000100000012804'],
  ])('reads %s as nothing', (_, scanned) => {
    expect(readReceiptScanCode(scanned)).toBeNull();
  });
});

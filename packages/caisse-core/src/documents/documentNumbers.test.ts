import { describe, expect, test } from 'vitest';
import { isFiscalDocumentNumber, receiptNumber } from './documentNumbers.ts';

describe('receiptNumber', () => {
  test.for([
    [1, 'T-000001'],
    [128, 'T-000128'],
    [1_234_567, 'T-1234567'],
  ] as const)('receipt %i is %s', ([sequence, expected]) => expect(receiptNumber(sequence)).toBe(expected));

  test.for([0, -1, 1.5])('refuses the sequence %s', (sequence) => expect(() => receiptNumber(sequence)).toThrow(RangeError));
});

describe('isFiscalDocumentNumber', () => {
  test.for([
    ['T-000042', true],
    [' t-000042 ', true],
    ['ENT-T-000042', true],
    ['RCT-128', true],
    ['RFD-0000001', true],
    ['FA-2026-17', true],
    ['AV-000123', true],
    ['Z n°000123', true],
    ['Z-000123', true],
    // Not documents: a stored-value code, article words and codes, a barcode, a short sequence.
    ['AV-7K2M9QXR4T8P', false],
    ['T-shirt', false],
    ['T-42', false],
    ['3760123456789', false],
    ['Zoom 000123 extra', false],
    ['FA-26-1', false],
  ] as const)('%s → %s', ([text, expected]) => expect(isFiscalDocumentNumber(text)).toBe(expected));

  test('a receipt numbered by the service reads as one', () => {
    expect(isFiscalDocumentNumber(receiptNumber(7))).toBe(true);
  });
});

import { describe, expect, it } from 'vitest';
import { z } from 'zod';
import { codedCents, codedDay, codedInstant, codedUuid, currencyCodeField, firstErrorCode, periodFields } from './fields.ts';
import { paymentFilterField, paymentTendersBodySchema } from './paymentTenders.ts';

const codeOf = (schema: z.ZodType, value: unknown): string | null => firstErrorCode(schema.safeParse(value));

describe('coded fields', () => {
  it.each([
    [codedDay('INVALID_DAY'), '2024-02-29', null],
    [codedDay('INVALID_DAY'), '2023-02-29', 'INVALID_DAY'],
    [codedDay('INVALID_DAY'), '2024-2-01', 'INVALID_DAY'],
    [codedDay('INVALID_DAY'), 20240201, 'INVALID_DAY'],
    [codedInstant('INVALID_AT'), '2024-05-01', null],
    [codedInstant('INVALID_AT'), '2024-05-01T10:30', null],
    [codedInstant('INVALID_AT'), '2024-05-01T10:30:15.123Z', null],
    [codedInstant('INVALID_AT'), '2024-05-01T10:30:15+02:00', null],
    [codedInstant('INVALID_AT'), '2024-13-01T10:30', 'INVALID_AT'],
    [codedInstant('INVALID_AT'), '2024-05-01 10:30', 'INVALID_AT'],
    [codedUuid('INVALID_ID'), '0b8e6c1e-4d2a-4c3b-9f00-1a2b3c4d5e6f', null],
    [codedUuid('INVALID_ID'), 'not-a-uuid', 'INVALID_ID'],
    [codedCents('INVALID_CASH_AMOUNT', 'positive'), 1, null],
    [codedCents('INVALID_CASH_AMOUNT', 'positive'), 0, 'INVALID_CASH_AMOUNT'],
    [codedCents('INVALID_CASH_AMOUNT', 'positive'), 1.5, 'INVALID_CASH_AMOUNT'],
    [codedCents('INVALID_CASH_AMOUNT', 'positive'), '5', 'INVALID_CASH_AMOUNT'],
    [codedCents('INVALID_CASH_AMOUNT', 'non_negative'), 0, null],
    [codedCents('INVALID_CASH_AMOUNT', 'non_negative'), -1, 'INVALID_CASH_AMOUNT'],
    [codedCents('INVALID_AMOUNT'), -1, null],
    [currencyCodeField(), 'XOF', null],
    [currencyCodeField(), 'JPY', 'INVALID_CURRENCY'],
    [currencyCodeField(), undefined, 'INVALID_CURRENCY'],
    [paymentFilterField(), 'local_currency:eusko', null],
    [paymentFilterField(), 'card:eusko', 'INVALID_PAYMENT_SCHEME_FILTER'],
  ])('%#: %j gives %s', (schema, value, expected) => {
    expect(codeOf(schema, value)).toBe(expected);
  });

  it.each([
    [{ from_day: '2024-01-01', to_day: '2024-01-01' }, null],
    [{ from_day: '2024-01-01', to_day: '2027-01-04' }, null],
    [{ from_day: '2024-01-01', to_day: '2027-01-05' }, 'INVALID_PERIOD'],
    [{ from_day: '2024-01-02', to_day: '2024-01-01' }, 'INVALID_PERIOD'],
    [{ from_day: '2024-01-02' }, 'INVALID_PERIOD'],
  ])('checks the period %j', (value, expected) => {
    const result = periodFields().safeParse(value);
    expect(firstErrorCode(result)).toBe(expected);
    if (!result.success && expected) expect(result.error.issues[0]?.path.at(-1)).toBe('to_day');
  });

  it('checks a tender list body with the shared rule', () => {
    expect(codeOf(paymentTendersBodySchema, { tenders: [{ method: 'cash', payment_scheme: null }] })).toBeNull();
    expect(codeOf(paymentTendersBodySchema, { tenders: [] })).toBe('PAYMENT_TENDERS_EMPTY');
    expect(codeOf(paymentTendersBodySchema, { tenders: 'cash' })).toBe('INVALID_PAYMENT_TENDERS');
    expect(codeOf(paymentTendersBodySchema, { tenders: [{ method: 'voucher', payment_scheme: 'eusko' }] })).toBe('PAYMENT_SCHEME_KIND_MISMATCH');
  });
});

import { describe, expect, test } from 'vitest';
import { ServiceAnswerError, UnreachableError } from '../../services/remote-call.ts';
import { depositKey, keyAfter, type DepositRequest } from './deposit-key.ts';
import { depositRequest } from './deposit-request.ts';

const request = (fields: Partial<DepositRequest> = {}): DepositRequest =>
  ({ order_id: 'order-1', amount_cents: 30000, expected_active_caution_ids: [], method: 'cash', ...fields }) as DepositRequest;

const keys = () => {
  let next = 0;
  return () => `key-${(next += 1)}`;
};

const refusal = (status: number, message: string) => new ServiceAnswerError(status, message, { message });

describe('the deposit key', () => {
  test('is kept for the same order and request, whatever the order of its fields, and new for any change', () => {
    const newKey = keys();
    const first = depositKey(null, request(), newKey);
    expect(depositKey(first, { method: 'cash', expected_active_caution_ids: [], amount_cents: 30000, order_id: 'order-1' } as DepositRequest, newKey).key).toBe(first.key);
    expect(depositKey(first, request({ amount_cents: 30001 }), newKey).key).not.toBe(first.key);
    expect(depositKey(first, request({ order_id: 'order-2' }), newKey).key).not.toBe(first.key);
    expect(depositKey(first, request({ expected_active_caution_ids: ['c1'] }), newKey).key).not.toBe(first.key);
  });

  test.for([
    ['a success', { kind: 'taken' }, 'renewed'],
    ['a refusal with another code', { kind: 'error', error: refusal(409, 'CAUTION_CHEQUE_DUPLICATE') }, 'renewed'],
    ['a refusal with a code and a detail', { kind: 'error', error: refusal(400, 'CAUTION_INVALID: cheque_number') }, 'renewed'],
    ['the set of deposits changing', { kind: 'error', error: refusal(409, 'CAUTION_SET_CHANGED') }, 'kept'],
    ['a lost answer', { kind: 'error', error: new UnreachableError(new TypeError('fetch failed')) }, 'kept'],
    ['a failure of the service', { kind: 'error', error: refusal(503, 'SERVICE_UNAVAILABLE') }, 'kept'],
  ] as const)('after %s the next request is %s', ([, outcome, expected]) => {
    const newKey = keys();
    const sent = depositKey(null, request(), newKey);
    const retry = depositKey(keyAfter(sent, outcome), request(), newKey);
    expect(retry.key === sent.key ? 'kept' : 'renewed').toBe(expected);
  });
});

describe('the deposit request', () => {
  const draft = { orderId: 'order-1', amountCents: 30000, activeCautionIds: ['c1'] } as const;

  test('a saved card always carries the customer\'s consent and its wording\'s version', () => {
    expect(depositRequest({ ...draft, method: 'card_saved', readerId: 'tmr_1' })).toEqual({
      order_id: 'order-1', amount_cents: 30000, expected_active_caution_ids: ['c1'], method: 'card_saved', reader_id: 'tmr_1', mit_consent: true, mit_consent_version: '2026-11-v1',
    });
  });

  test.for([
    ['card_hold', { readerId: null }, { method: 'card_hold' }],
    ['cheque', { chequeNumber: ' 0042 ', chequeBank: '  ' }, { method: 'cheque', cheque_number: '0042' }],
    ['cash', { readerId: 'tmr_1', chequeNumber: '1' }, { method: 'cash' }],
  ] as const)('a %s deposit carries its own fields only', ([method, extra, fields]) => {
    expect(depositRequest({ ...draft, method, ...extra })).toEqual({ order_id: 'order-1', amount_cents: 30000, expected_active_caution_ids: ['c1'], ...fields });
  });
});

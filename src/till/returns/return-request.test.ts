import { describe, expect, it } from 'vitest';
import { ServiceAnswerError, UnreachableError } from '../../services/remote-call.ts';
import { returnErrorKey, sendOutcomeOf } from './return-request.ts';

const answer = (status: number, message: string) => new ServiceAnswerError(status, message, {});

describe('what a failed recording of a return means', () => {
  it.each([
    ['no answer at all', new UnreachableError(new Error('network')), { kind: 'unknown' }],
    ['a 502 after the write', answer(502, 'BAD_GATEWAY'), { kind: 'unknown' }],
    ['a card refund still running', answer(409, 'CARD_REFUND_IN_PROGRESS'), { kind: 'unknown' }],
    ['only the remainder to choose', answer(409, 'CARD_REFUND_REMAINDER_REQUIRED: 1500 on the card, 3500 left'), { kind: 'remainder_required' }],
    ['a refusal for good', answer(409, 'RETURN_SETTLEMENT_CHANGED: 1000 tendered for 2000 to collect'), { kind: 'definitive', code: 'RETURN_SETTLEMENT_CHANGED' }],
  ])('%s', (_, error, outcome) => {
    expect(sendOutcomeOf(error)).toEqual(outcome);
  });

  it.each([
    ['REFUND_CONCURRENT_CHANGE', 'return.error_reloaded'],
    ['REFUND_QUANTITY_EXCEEDS_REFUNDABLE', 'return.error_reloaded'],
    ['NO_OPEN_SESSION', 'return.error_no_session'],
    ['RETURN_TRADE_IN_MONEY_OWNER_ONLY', 'caisse.trade_in.return_code_money_owner_only'],
    ['SOMETHING_ELSE', 'return.error_generic'],
  ])('shows %s as %s', (code, key) => {
    expect(returnErrorKey(code)).toBe(key);
  });
});

import type { CautionRecord } from '@tarvo/caisse-core';
import { expect, test } from 'vitest';
import { captureAmountFixed, capturePrefill, captureProblem, depositActions, releasedRemainder, type CaptureDraft } from './deposit-rules.ts';

const deposit = (fields: Partial<CautionRecord>) => ({ method: 'card_hold', status: 'held', held_cents: 30000, ...fields }) as CautionRecord;
const draft = (fields: Partial<CaptureDraft> = {}): CaptureDraft => ({ amountCents: 10000, nature: 'indemnite', reason: 'Roue voilée', ...fields });

test.for([
  ['pending', ['cancel']],
  ['held', ['release', 'capture']],
  ['active', ['release', 'capture']],
  ['capturing', []],
  ['partly_captured', []],
  ['failed', []],
] as const)('a %s deposit offers %j', ([status, actions]) => {
  expect(depositActions(deposit({ status }))).toEqual(actions);
});

test.for([
  ['a part of a held card', deposit({}), draft(), null],
  ['all of a held card', deposit({}), draft({ amountCents: 30000 }), null],
  ['more than held', deposit({}), draft({ amountCents: 30001 }), 'CAUTION_AMOUNT_ABOVE_HELD'],
  ['a refused amount', deposit({}), draft({ amountCents: null }), 'INVALID_AMOUNT'],
  ['no nature', deposit({}), draft({ nature: null }), 'CAUTION_NATURE_REQUIRED'],
  ['a blank reason', deposit({}), draft({ reason: '  ' }), 'CAUTION_REASON_REQUIRED'],
  ['a reason of 501 characters', deposit({}), draft({ reason: 'x'.repeat(501) }), 'CAUTION_REASON_REQUIRED'],
  ['part of a cheque', deposit({ method: 'cheque', status: 'active' }), draft(), 'CAUTION_CHEQUE_WHOLE_ONLY'],
  ['a whole cheque', deposit({ method: 'cheque', status: 'active' }), draft({ amountCents: 30000 }), null],
  ['a card still awaited', deposit({ status: 'pending' }), draft(), 'CAUTION_NOT_HELD'],
] as const)('capturing %s: %s', ([, held, capture, problem]) => {
  expect(captureProblem(held, capture)).toBe(problem);
});

test('the capture names what goes back to the customer', () => {
  expect(releasedRemainder(deposit({}), 12000)).toBe(18000);
  expect(releasedRemainder(deposit({}), 30000)).toBe(0);
});

test('a cheque\'s capture comes filled in with all it holds and fixed; a card\'s is typed', () => {
  const cheque = deposit({ method: 'cheque', status: 'active' });
  expect([capturePrefill(cheque), captureAmountFixed(cheque)]).toEqual([30000, true]);
  expect([capturePrefill(deposit({})), captureAmountFixed(deposit({}))]).toEqual([null, false]);
});

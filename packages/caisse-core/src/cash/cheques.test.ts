import { expect, test } from 'vitest';
import { chequeStatus, depositBlock, type ChequeRecord } from './cheques.ts';

const TODAY = '2026-03-02';
const cheque = (over: Partial<ChequeRecord>) => ({ caution_status: null, rejected_on: null, deposited_on: null, depositable_from: TODAY, number: '0001234', ...over }) as ChequeRecord;

test.each<[string, Partial<ChequeRecord>, string, string | null]>([
  ['an ordinary cheque of today', {}, 'to_deposit', null],
  ['due tomorrow', { depositable_from: '2026-03-03' }, 'pending_due', 'not_yet_due'],
  ['due tomorrow and without number: the day is reported first', { depositable_from: '2026-03-03', number: null }, 'pending_due', 'not_yet_due'],
  ['a blank number', { number: '  ' }, 'to_deposit', 'number_missing'],
  ['deposited', { deposited_on: '2026-03-01' }, 'deposited', 'already_deposited'],
  ['rejected after its deposit', { deposited_on: '2026-03-01', rejected_on: '2026-03-02' }, 'rejected', 'rejected'],
  ['a deposit held', { caution_status: 'held' }, 'in_caution', 'held_as_caution'],
  ['a deposit being taken', { caution_status: 'capturing', rejected_on: '2026-03-01' }, 'in_caution', 'held_as_caution'],
  ['a deposit given back', { caution_status: 'released' }, 'caution_returned', 'caution_returned'],
  ['a captured deposit counts as an ordinary cheque', { caution_status: 'captured' }, 'to_deposit', null],
])('%s', (_, over, status, block) => {
  expect([chequeStatus(cheque(over), TODAY), depositBlock(cheque(over), TODAY)]).toEqual([status, block]);
});

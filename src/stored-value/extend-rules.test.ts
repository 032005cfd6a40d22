import { expect, test } from 'vitest';
import { extendRefusal } from './extend-rules.ts';

const card = { expires_at: '2027-01-31', issued_on: '2026-01-31' };

test.for([
  ['', 'missing'],
  ['2027-01-31', 'not_later'],
  ['2027-02-01', null],
  // The longest life ends 60 months after the issue day, a short month taking its last day.
  ['2031-01-31', null],
  ['2031-02-01', 'too_long'],
] as const)('extending to %s: %s', ([day, refusal]) => expect(extendRefusal(card, day, '2026-06-01')).toBe(refusal));

test('a card already ended cannot be given a day in the past', () => {
  expect(extendRefusal({ expires_at: '2026-03-01', issued_on: '2026-01-01' }, '2026-04-01', '2026-06-01')).toBe('past');
});

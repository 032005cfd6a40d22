import { beforeEach, describe, expect, test } from 'vitest';
import type { CurrentSession, ExpectedCash } from './cash.types.ts';
import { chequesDeferred, deferCheques, endOfDayView, shownSteps, type EndOfDayInputs } from './end-of-day.ts';
import { closeBlocker, expectedTerms, openingDifference, reasonRequirement, sessionLookupOf, showsClosedRegister, showsSealedResult, varianceAwaitingReason } from './session-model.ts';

const current = (session: CurrentSession['session']): CurrentSession => ({ session, expected_cash: null, blind_count: false, stale: false, day_sealed: false, card_check_due: false });
const open = { id: 's1', number: 1, status: 'open' as const, opened_at: '2026-03-02T08:00:00Z', opening_float_cents: 10000 };

describe('the session lookup keeps "unknown" apart from "no session"', () => {
  test.each([
    ['a failed lookup', { error: new Error('NETWORK'), isPending: false }, 'unknown', false],
    ['a lookup still running', { isPending: true }, 'loading', false],
    ['no drawer open', { data: current(null), isPending: false }, 'none', true],
    ['a drawer open', { data: current(open), isPending: false }, 'open', false],
  ])('%s', (_name, query, state, closedRegister) => {
    const lookup = sessionLookupOf(query);
    expect(lookup.state).toBe(state);
    expect(showsClosedRegister(lookup, true, false)).toBe(closedRegister);
  });

  test('a locked shop, or a cashier working on quotes only, does not see the closed register', () => {
    const none = sessionLookupOf({ data: current(null), isPending: false });
    expect(showsClosedRegister(none, false, false)).toBe(false);
    expect(showsClosedRegister(none, true, true)).toBe(false);
  });
});

test('the count shows float and sales always, and the other terms only when they moved', () => {
  const expected: ExpectedCash = {
    expected_cash_cents: 9000, opening_float_cents: 0, cash_sales_cents: 0, cash_refunds_cents: 0, cash_in_cents: 12000,
    cash_out_cents: 0, bank_deposits_cents: 3000, card_expected_cents: 0, card_sales_cents: 0, card_tarvo_cents: 0, card_refunds_cents: 0,
  };
  expect(expectedTerms(expected).map((term) => [term.key, term.sign * term.cents])).toEqual([['float', 0], ['sales', 0], ['cash_in', 12000], ['bank_deposits', -3000]]);
});

describe('a variance asks for a reason by the shop threshold', () => {
  test.each([
    [-500, 500, 'optional'],
    [-501, 500, 'required'],
    [500, 500, 'optional'],
    [501, 500, 'required'],
    [1, 0, 'required'],
    [-1, 0, 'required'],
    [0, 0, 'none'],
    [0, 500, 'none'],
  ])('variance %i against threshold %i', (variance, threshold, requirement) => {
    expect(reasonRequirement(variance, threshold)).toBe(requirement);
  });
});

test.each([
  ['a closing short of more than the threshold, without reason', { variance_cents: -501 }, true],
  ['the same closing once justified', { variance_cents: -501, variance_reason: 'miscount' }, false],
  ['a variance within the threshold, which may wait', { variance_cents: -500 }, false],
  ['a drawer still open', { status: 'open', variance_cents: -501 }, false],
] as const)('the till asks again for %s: %s', (_case, change, asked) => {
  const closed = { ...open, status: 'closed' as const, ...change };
  expect(varianceAwaitingReason(closed, 500)).toBe(asked ? closed : null);
});

test('a blind count always shows its sealed result; a visible one only when something is off', () => {
  const closed = (variance: number) => ({ ...open, status: 'closed' as const, variance_cents: variance });
  expect([showsSealedResult(closed(0), true), showsSealedResult(closed(0), false), showsSealedResult(closed(-200), false)]).toEqual([true, false, true]);
});

test.each([
  ['the expected cash loading', { expectedLoading: true }, 'loading'],
  ['no count', { counted: { kind: 'absent' } }, 'no_count'],
  ['a refused count', { counted: { kind: 'refused' } }, 'invalid_count'],
  ['a refused terminal total', { card: { kind: 'refused' } }, 'invalid_card'],
  ['a terminal total left empty (not checked)', { card: { kind: 'absent' } }, null],
  ['a close already running', { saving: true }, 'saving'],
  ['a valid count', {}, null],
] as const)('closing with %s: %s', (_case, change, expected) => {
  const ready = { expectedLoading: false, counted: { kind: 'amount', cents: 100 }, card: null, saving: false };
  expect(closeBlocker({ ...ready, ...change })).toBe(expected);
});

test('the opening float is compared with the usual float or with what was left', () => {
  expect(openingDifference(12000, { source: 'setting', reference_cents: 15000 })).toEqual({ direction: 'less', cents: 3000, against: 'setting' });
  expect(openingDifference(15250, { source: 'last_closing', reference_cents: 15000 })).toEqual({ direction: 'more', cents: 250, against: 'left' });
  expect(openingDifference(15000, { source: 'setting', reference_cents: 15000 })).toBeNull();
  expect(openingDifference(100, { source: 'hidden', reference_cents: null })).toBeNull();
  expect(openingDifference(null, { source: 'setting', reference_cents: 15000 })).toBeNull();
});

describe('end of day', () => {
  const inputs = (over: Partial<EndOfDayInputs>): EndOfDayInputs => ({ sessionOpen: true, chequesLater: false, daySealed: false, rights: { close: true, cheques: true, z: true }, ...over });

  test.each<[string, Partial<EndOfDayInputs>, string, string[]]>([
    ['session unknown', { sessionOpen: null }, 'close', ['close:todo']],
    ['drawer open', {}, 'close', ['close:current']],
    ['drawer open, no right to close', { rights: { close: false, cheques: true, z: true }, zEntriesCovered: 4 }, 'z', ['close:todo:reserved', 'z:current']],
    ['drawer closed, no closures kept', { sessionOpen: false }, 'done', ['close:done']],
    ['drawer closed, cheques to deposit, Z to run', { sessionOpen: false, depositableCheques: 2, zEntriesCovered: 7 }, 'z', ['close:done', 'cheques:current', 'z:todo']],
    ['cheques for later', { sessionOpen: false, depositableCheques: 2, chequesLater: true, zEntriesCovered: 7 }, 'z', ['close:done', 'cheques:skipped', 'z:current']],
    ['nothing left to seal', { sessionOpen: false, depositableCheques: 0, zEntriesCovered: 0 }, 'done', ['close:done', 'cheques:done', 'z:done']],
    ['day sealed', { sessionOpen: false, daySealed: true, zEntriesCovered: 0 }, 'recap', ['close:done', 'z:done']],
  ])('%s', (_name, over, view, steps) => {
    const shown = shownSteps(inputs(over)).map((step) => [step.name, step.display, ...(step.reserved ? ['reserved'] : [])].join(':'));
    expect([endOfDayView(inputs(over)), shown]).toEqual([view, steps]);
  });

  beforeEach(() => localStorage.clear());
  test('deferring the cheques holds for that shop and business day only', () => {
    deferCheques('shop-1', '2026-03-02');
    expect(localStorage.getItem('tarvo.endOfDay.chequesLater:shop-1:2026-03-02')).toBe('1');
    expect([chequesDeferred('shop-1', '2026-03-02'), chequesDeferred('shop-1', '2026-03-03'), chequesDeferred('shop-2', '2026-03-02')]).toEqual([true, false, false]);
    deferCheques(null, '2026-03-02');
    expect(chequesDeferred(null, '2026-03-02')).toBe(true);
  });
});

import { beforeAll, describe, expect, test } from 'vitest';
import { setMoneyContext } from '../money';
import { formatClaimCode, isClaimCodeComplete, normaliseClaimCode } from './claim-code.ts';
import { deriveRegisterStatus, lastSeen, parseCountedCash, type RegisterRecord, type RegisterStatusInputs } from './register.logic.ts';

describe('claim code field', () => {
  test.each([
    ['abcd-efgh', 'ABCD-EFGH'],
    ['l0o1-uuuu', '1001-VVVV'],
    ['ABCD EFGH J', 'ABCD-EFGH'],
    ['ab', 'AB'],
    ['abcd', 'ABCD'],
    ['abcde', 'ABCD-E'],
    ['é!*-', ''],
  ])('%s shows as %s', (typed, shown) => {
    expect(formatClaimCode(normaliseClaimCode(typed))).toBe(shown);
  });

  test('reformatting what the field shows is stable, and a code is complete at eight', () => {
    const code = normaliseClaimCode('abcd-efgh');
    expect(normaliseClaimCode(formatClaimCode(code))).toBe(code);
    expect([isClaimCodeComplete(code), isClaimCodeComplete(code.slice(0, 7))]).toEqual([true, false]);
  });
});

const register: RegisterRecord = { id: 'r1', label: 'Comptoir', status: 'active', last_seen_at: null, live: false, locked_until: null, resident: null };

test.each<[string, Partial<RegisterStatusInputs>, string]>([
  ['no session token', { hasSessionToken: false }, 'loading'],
  ['not answered yet', { answer: { kind: 'pending' } }, 'loading'],
  ['a register', { answer: { kind: 'register', register } }, 'ready'],
  ['404', { answer: { kind: 'not-found' }, registerTokenStored: true }, 'none'],
  ['failure without a register token', { answer: { kind: 'failed' } }, 'none'],
  ['failure with a register token', { answer: { kind: 'failed' }, registerTokenStored: true }, 'unverified'],
])('register status: %s', (_, inputs, kind) => {
  const status = deriveRegisterStatus({
    hasSessionToken: true,
    answer: { kind: 'not-found' },
    registerTokenStored: false,
    storedLabel: 'Atelier',
    takenOver: { label: 'Atelier' },
    ...inputs,
  });
  expect(status.kind).toBe(kind);
  if (status.kind === 'unverified') expect(status.label).toBe('Atelier');
  if (status.kind === 'none') expect(status.takenOver).toEqual({ label: 'Atelier' });
});

describe('last activity', () => {
  const now = new Date(2026, 2, 14, 9, 30, 0);
  const at = (date: Date) => date.toISOString();
  test.each<[string, string | null, boolean, string, number?]>([
    ['no time', null, false, 'register.seen_never'],
    ['not a time', 'yesterday', false, 'register.seen_never'],
    ['no time noted for a register in use now', null, true, 'register.seen_now'],
    ['in the future', at(new Date(2026, 2, 14, 9, 31)), false, 'register.seen_now'],
    ['live, whatever the time', at(new Date(2026, 2, 1)), true, 'register.seen_now'],
    ['59 seconds ago', at(new Date(2026, 2, 14, 9, 29, 1)), false, 'register.seen_minutes', 0],
    ['59 minutes 59 ago', at(new Date(2026, 2, 14, 8, 30, 1)), false, 'register.seen_minutes', 59],
    ['one hour ago', at(new Date(2026, 2, 14, 8, 30, 0)), false, 'register.seen_today'],
    ['at midnight', at(new Date(2026, 2, 14, 0, 0, 0)), false, 'register.seen_today'],
    ['a second before midnight', at(new Date(2026, 2, 13, 23, 59, 59)), false, 'register.seen_yesterday'],
    ['at the previous midnight', at(new Date(2026, 2, 13, 0, 0, 0)), false, 'register.seen_yesterday'],
    ['before that', at(new Date(2026, 2, 12, 23, 59, 59)), false, 'register.seen_on'],
  ])('%s', (_, lastSeenAt, live, key, minutes) => {
    const seen = lastSeen(lastSeenAt, live, now);
    expect(seen.key).toBe(key);
    if (minutes !== undefined) expect(seen).toEqual({ key, minutes });
  });
});

describe('counted cash', () => {
  beforeAll(() => setMoneyContext({ currency: 'EUR', locale: 'fr-FR' }));
  test.each([
    ['152,30', { ok: true, cents: 15230 }],
    ['152.3', { ok: true, cents: 15230 }],
    ['0', { ok: true, cents: 0 }],
    ['0,1', { ok: true, cents: 10 }],
    ['1 204,07 €', { ok: true, cents: 120407 }],
    ['', { ok: false, reason: 'empty' }],
    ['   ', { ok: false, reason: 'empty' }],
    ['-5', { ok: false, reason: 'invalid' }],
    ['douze', { ok: false, reason: 'invalid' }],
  ])('%j', (typed, expected) => {
    expect(parseCountedCash(typed)).toEqual(expected);
  });
  test('large amounts stay exact where floats would not', () => {
    expect(parseCountedCash('90071992547409,93')).toEqual({ ok: false, reason: 'invalid' });
    expect(parseCountedCash('1000000,29')).toEqual({ ok: true, cents: 100000029 });
  });
});

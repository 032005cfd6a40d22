import { QueryClient } from '@tanstack/react-query';
import { afterAll, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { startLoopbackService, type ArrivedRequest, type PlannedAnswer } from '../testing/loopback-service.ts';

const server = vi.hoisted(() => ({ base: '' }));
vi.mock('./api-base.ts', () => ({
  get apiBase() {
    return server.base;
  },
}));
vi.mock('./managed-reload.ts', () => ({ managedReload: vi.fn(), isManagedReloadPending: () => false }));

const session = await import('./session.service.ts');
const { createAccountLanguageSync } = await import('../i18n/account-sync');
const { sessionEnd } = await import('./api.ts');
const { managedReload } = await import('./managed-reload.ts');

/** Answers per path, as planned by the test. */
let plans: Record<string, PlannedAnswer> = {};
let service: Awaited<ReturnType<typeof startLoopbackService>>;
let arrived: ArrivedRequest[] = [];

beforeAll(async () => {
  service = await startLoopbackService((request) => plans[request.path] ?? { status: 404, body: { message: 'NOT_FOUND' } });
  server.base = service.url;
  session.installSessionStore(new QueryClient(), createAccountLanguageSync(() => {}));
});
afterAll(() => service.close());

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  plans = {};
  service.arrived.length = 0;
  arrived = service.arrived;
  sessionEnd.reset();
  vi.mocked(managedReload).mockClear();
});

/** A token whose payload names the user; the till never checks signatures. */
function tokenFor(sub: string): string {
  const payload = btoa(JSON.stringify({ sub, establishmentId: 'shop', email: `${sub}@x.test`, iat: 1, exp: 4_000_000_000 }));
  return `h.${payload.replace(/=+$/, '')}.s`;
}

const resident = () => JSON.parse(localStorage.getItem('tarvo.caisse.resident') ?? 'null') as unknown;
const stay = () => sessionStorage.getItem('tarvo.caisse.stayIntent');

describe('login replies', () => {
  const other = { secret: 'left-by-another', userId: 'someone-else' };
  test.each<[string, boolean, unknown, unknown, string | null, boolean]>([
    ['a resident secret', true, { access_token: tokenFor('u1'), locale: 'fr', resident_secret: 's1' }, { secret: 's1', userId: 'u1' }, null, true],
    ['no secret, stay asked', true, { access_token: tokenFor('u1'), locale: 'fr' }, null, '1', true],
    ['no secret, stay not asked', false, { access_token: tokenFor('u1'), locale: 'fr' }, null, null, true],
    ['a shop choice, stay asked', true, { ticket: 't', pick_establishment: true, establishments: [{ id: 'a', name: 'A' }] }, other, '1', false],
    ['a shop choice, stay not asked', false, { ticket: 't', pick_establishment: true, establishments: [] }, other, null, false],
  ])('%s', async (_, asked, reply, expectedResident, expectedStay, signedIn) => {
    localStorage.setItem('tarvo.caisse.resident', JSON.stringify(other));
    plans['POST /auth/login'] = { status: 200, body: reply };
    await session.login('a@x.test', 'pw', asked);
    expect(resident()).toEqual(expectedResident);
    expect(stay()).toBe(expectedStay);
    expect(session.sessionState().token !== null && sessionStorage.getItem('jwt') !== null).toBe(signedIn);
    expect(JSON.parse(arrived[0]!.body)).toEqual({ email: 'a@x.test', password: 'pw', stay_signed_in: asked });
    expect(arrived[0]!.authorization).toBeUndefined();
    session.localSignOut();
  });

  test('adoption clears the lock and any training, reloading once when training was left', async () => {
    localStorage.setItem('handover', 'h');
    sessionStorage.setItem('handover_live', '1');
    sessionStorage.setItem('tarvo.caisse.training', JSON.stringify({ token: 'train', supervisorName: 'C' }));
    session.adopt(tokenFor('u2'), 'fr');
    expect([localStorage.getItem('handover'), sessionStorage.getItem('handover_live'), sessionStorage.getItem('tarvo.caisse.training')]).toEqual([null, null, null]);
    expect(sessionStorage.getItem('jwt')).toBe(tokenFor('u2'));
    expect(managedReload).toHaveBeenCalledTimes(1);
    session.localSignOut();
  });

  test('an account gone while signed in removes the resident credential and signs out', () => {
    session.adopt(tokenFor('u3'), 'fr');
    localStorage.setItem('tarvo.caisse.resident', JSON.stringify({ secret: 's', userId: 'u3' }));
    sessionEnd.set('account_gone');
    expect([session.sessionState().token, session.sessionState().endReason, resident()]).toEqual([null, 'account_gone', null]);
  });
});

describe('resident restore', () => {
  const credential = { secret: 'sec', userId: 'u1' };
  test.each<[string, typeof credential | null, string | null, boolean, string | undefined, boolean]>([
    ['credential and register token', credential, 'reg', false, undefined, true],
    ['no credential', null, 'reg', false, undefined, false],
    ['no register token', credential, null, false, undefined, false],
    ['in training', credential, 'reg', true, undefined, false],
    ['expired session of the same user', credential, 'reg', false, 'u1', true],
    ['expired session of another user', credential, 'reg', false, 'u2', false],
    ['expired session without user id', credential, 'reg', false, '', false],
  ])('eligibility: %s', (_, stored, registerToken, training, userId, eligible) => {
    expect(session.restoreEligible(stored, registerToken, training, userId)).toBe(eligible);
  });

  test.each<[string, unknown, boolean]>([
    ['401', { status: 401 }, true],
    ['404', { status: 404 }, true],
    ['409', { status: 409 }, true],
    ['500', { status: 500 }, false],
  ])('a %s answer is a refusal: %s', async (_, plan, refusal) => {
    localStorage.setItem('tarvo.caisse.registerToken', 'reg');
    const secret = `secret-${_}`;
    localStorage.setItem('tarvo.caisse.resident', JSON.stringify({ secret, userId: 'u1' }));
    plans['POST /terminals/me/resident/session'] = { ...(plan as PlannedAnswer), body: { message: 'X' } };
    expect(await session.restoreResident()).toBe(false);
    expect(resident() === null).toBe(refusal);
  });

  test('callers share one running restore; its secret is not tried again in this load', async () => {
    localStorage.setItem('tarvo.caisse.registerToken', 'reg');
    localStorage.setItem('tarvo.caisse.resident', JSON.stringify({ secret: 'shared', userId: 'u1' }));
    const reply = { access_token: tokenFor('u1'), locale: 'fr', operator: { id: 'u1', first_name: 'Léa', last_name: null }, resident_secret: 'next' };
    plans['POST /terminals/me/resident/session'] = { status: 200, body: reply, delayMs: 50 };
    const [first, second] = await Promise.all([session.restoreResident(), session.restoreResident()]);
    expect([first, second]).toEqual([true, true]);
    expect(arrived.filter((request) => request.path === 'POST /terminals/me/resident/session')).toHaveLength(1);
    expect(arrived[0]!.authorization).toBe('Bearer reg');
    expect(resident()).toEqual({ secret: 'next', userId: 'u1' });
    expect(session.sessionState().knownOperator?.operator.first_name).toBe('Léa');

    // A network failure keeps the credential for the next start, and the secret is spent here.
    session.localSignOut();
    localStorage.setItem('tarvo.caisse.resident', JSON.stringify({ secret: 'unreachable', userId: 'u1' }));
    const base = server.base;
    server.base = 'http://127.0.0.1:1';
    expect(await session.restoreResident()).toBe(false);
    server.base = base;
    expect(resident()).toEqual({ secret: 'unreachable', userId: 'u1' });
    service.arrived.length = 0;
    expect(await session.restoreResident()).toBe(false);
    expect(arrived).toEqual([]);
  });
});

test('signing out ends the resident session with the user token, or the register token after the session ended', async () => {
  plans['DELETE /terminals/me/resident'] = { status: 204 };
  localStorage.setItem('tarvo.caisse.registerToken', 'reg');
  for (const ended of [false, true]) {
    service.arrived.length = 0;
    session.adopt(tokenFor('u1'), 'fr');
    localStorage.setItem('tarvo.caisse.resident', JSON.stringify({ secret: 's', userId: 'u1' }));
    if (ended) sessionEnd.set('expired');
    await session.signOut();
    expect(arrived.map((request) => [request.path, request.authorization])).toEqual([
      ['DELETE /terminals/me/resident', ended ? 'Bearer reg' : `Bearer ${tokenFor('u1')}`],
    ]);
    expect([resident(), sessionStorage.getItem('jwt'), session.sessionState().justSignedOut]).toEqual([null, null, true]);
  }
});

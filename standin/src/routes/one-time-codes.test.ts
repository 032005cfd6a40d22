import { afterAll, beforeAll, expect, test } from 'vitest';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';

let standin: RunningStandin;
beforeAll(async () => {
  standin = await startStandin({ settings: { testRoutes: true } });
});
afterAll(() => standin.close());

async function post(path: string, body: unknown, token?: string) {
  const response = await standin.request(path, { method: 'POST', token, body: JSON.stringify(body) });
  const text = await response.text();
  return [response.status, text ? (JSON.parse(text) as Record<string, unknown>) : null] as const;
}

async function lastCode(to: string): Promise<string> {
  const mails = (await (await standin.request(`/testing/outbox?to=${encodeURIComponent(to)}`)).json()) as { code: string }[];
  return mails.at(-1)!.code;
}

test('an invitation is verified, then accepted with a name and a password, once', async () => {
  const email = 'new.hire@test.invalid';
  expect((await post('/testing/invitations', { email }, standin.token()))[0]).toBe(201);
  const code = await lastCode(email);
  const typed = `${code.slice(0, 4).toLowerCase()}-${code.slice(4)}`;
  expect(await post('/auth/invitations/verify', { email, code: typed })).toEqual([
    200,
    { email, first_name: '', last_name: '', establishment_name: 'Boutique test', has_password: false },
  ]);
  expect(await post('/auth/invitations/accept', { email, code, first_name: 'Noé', password: 'ééééééé' })).toEqual([400, { message: 'WEAK_PASSWORD' }]);
  const [accepted, reply] = await post('/auth/invitations/accept', { email, code, first_name: 'Noé', password: 'éééééééé', locale: 'it' });
  expect([accepted, reply!.locale]).toEqual([200, 'it']);
  expect(await post('/auth/invitations/accept', { email, code })).toEqual([400, { message: 'INVITATION_INVALID' }]);
  const [, login] = await post('/auth/login', { email, password: 'éééééééé' });
  expect(login!.access_token).toEqual(expect.any(String));
});

test('a reset code locks after five wrong tries; the request answers the same for unknown addresses', async () => {
  const email = `${standin.shop.ownerId}@test.invalid`;
  expect((await post('/auth/password-reset/request', { email: 'nobody@test.invalid' }))[0]).toBe(204);
  expect((await post('/auth/password-reset/request', { email }))[0]).toBe(204);
  const code = await lastCode(email);
  expect(await post('/auth/password-reset/verify', { email, code })).toEqual([200, { first_name: 'Test', establishment_name: 'Boutique test', email }]);
  for (let attempt = 0; attempt < 5; attempt += 1) expect((await post('/auth/password-reset/verify', { email, code: 'ZZZZZZZZ' }))[1]!.message).toBe('PASSWORD_RESET_INVALID');
  expect(await post('/auth/password-reset/confirm', { email, code, password: 'a-new-password' })).toEqual([429, { message: 'PASSWORD_RESET_LOCKED' }]);

  await post('/auth/password-reset/request', { email });
  const [confirmed] = await post('/auth/password-reset/confirm', { email, code: await lastCode(email), password: 'a-new-password' });
  expect(confirmed).toBe(200);
  expect((await post('/auth/login', { email, password: 'a-new-password' }))[0]).toBe(200);
});

test('the test routes stay closed without their setting', async () => {
  const closed = await startStandin();
  expect((await closed.request('/testing/outbox')).status).toBe(404);
  await closed.close();
});

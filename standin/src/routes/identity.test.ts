import { afterAll, beforeAll, expect, test } from 'vitest';
import { DEMO_OWNER_EMAIL, seedDemo } from '../seed.ts';
import { verifyPassword } from '../security/passwords.ts';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';

let standin: RunningStandin;
beforeAll(async () => {
  standin = await startStandin();
});
afterAll(() => standin.close());

const login = (email: string, password: string) =>
  standin.request('/auth/login', { method: 'POST', body: JSON.stringify({ email, password }) });

test('the demo seed runs once; its generated password signs the owner in to a shop in France', async () => {
  const first = seedDemo(standin.db, '', new Date());
  expect(first.created).toBe(true);
  expect(first.password).toMatch(/^[a-z2-9]{4}(-[a-z2-9]{4}){3}$/);
  expect(seedDemo(standin.db, '', new Date())).toEqual({ created: false, email: DEMO_OWNER_EMAIL, password: null });

  const answer = await login(DEMO_OWNER_EMAIL, first.password!);
  expect(answer.status).toBe(200);
  const { access_token: token, locale } = (await answer.json()) as { access_token: string; locale: string };
  expect(locale).toBe('fr');
  const shop = (await (await standin.request('/establishments/me', { token })).json()) as Record<string, unknown>;
  expect(shop).toMatchObject({ legal_country_code: 'FR', currency: 'EUR', operating_status: 'active' });
  const me = (await (await standin.request('/users/me', { token })).json()) as { role: string; permissions: Record<string, boolean> };
  expect(me.role).toBe('owner');
  expect(me.permissions.can_close_z).toBe(true);
});

test('a password from the settings replaces the stored one', () => {
  seedDemo(standin.db, 'chosen-in-settings', new Date());
  const { password_hash: hash } = standin.db.prepare('SELECT password_hash FROM users WHERE email = ?').get(DEMO_OWNER_EMAIL) as {
    password_hash: string;
  };
  expect(verifyPassword('chosen-in-settings', hash)).toBe(true);
});

test('wrong credentials and missing fields are refused with codes', async () => {
  const wrong = await login(DEMO_OWNER_EMAIL, 'not-it');
  expect([wrong.status, await wrong.json()]).toEqual([401, { message: 'INVALID_CREDENTIALS' }]);
  const empty = await standin.request('/auth/login', { method: 'POST', body: JSON.stringify({ email: '' }) });
  expect(((await empty.json()) as { fields: object }).fields).toEqual({ email: 'EMAIL_REQUIRED', password: 'PASSWORD_REQUIRED' });
});

import { afterAll, beforeAll, expect, test } from 'vitest';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';

let standin: RunningStandin;
beforeAll(async () => {
  standin = await startStandin();
});
afterAll(() => standin.close());

const post = (path: string, body: unknown, init: { token?: string; headers?: Record<string, string> } = {}) =>
  standin.request(path, { method: 'POST', body: JSON.stringify(body), ...init });

async function answer(response: Promise<Response>): Promise<[number, Record<string, unknown>]> {
  const reply = await response;
  const text = await reply.text();
  return [reply.status, text ? (JSON.parse(text) as Record<string, unknown>) : {}];
}

test('adopting a held register asks for the take-over; the old holder then learns it was taken over', async () => {
  const owner = standin.token();
  const [, created] = await answer(post('/terminals/adopt', {}, { token: owner }));
  const first = created.register_token as string;
  // Adopted, not yet beating: its activity is the adoption, never "none".
  const [, adopted] = await answer(standin.request('/terminals/me', { token: owner, headers: { 'X-Register': first } }));
  expect(adopted.last_seen_at).toEqual(expect.any(String));
  await post('/terminals/heartbeat', undefined, { token: first });
  const [, me] = await answer(standin.request('/terminals/me', { token: owner, headers: { 'X-Register': first } }));
  expect(me).toMatchObject({ status: 'active', live: true, resident: null });

  const [status, refusal] = await answer(post('/terminals/adopt', { terminal_id: me.id }, { token: owner }));
  expect([status, refusal.message]).toEqual([409, 'TERMINAL_IN_USE']);
  expect(refusal.last_seen_at).toEqual(me.last_seen_at);

  const [, takenOver] = await answer(post('/terminals/adopt', { terminal_id: me.id, takeover: true }, { token: owner }));
  expect(takenOver.register_token).not.toEqual(first);
  expect(await answer(post('/terminals/heartbeat', undefined, { token: first }))).toEqual([409, { message: 'REGISTER_TAKEN_OVER' }]);
  expect((await post('/terminals/heartbeat', undefined, { token: takenOver.register_token as string })).status).toBe(204);
});

test('an operator adopts only with a claim code, which works once', async () => {
  const operator = standin.token({ sub: standin.addUser('operator', { can_sell: true }) });
  expect(await answer(post('/terminals/adopt', {}, { token: operator }))).toEqual([400, { message: 'TERMINAL_CLAIM_CODE_REQUIRED' }]);
  expect((await standin.request('/terminals', { token: operator })).status).toBe(403);
  expect((await post('/terminals/claims', {}, { token: operator })).status).toBe(403);

  const [issued, claim] = await answer(post('/terminals/claims', {}, { token: standin.token() }));
  expect(issued).toBe(201);
  const typed = `${(claim.code as string).slice(0, 4).toLowerCase()}-${(claim.code as string).slice(4)}`;
  const [adopted, reply] = await answer(post('/terminals/adopt', { code: typed }, { token: operator }));
  expect([adopted, typeof reply.register_token]).toEqual([200, 'string']);
  expect(await answer(post('/terminals/adopt', { code: claim.code }, { token: operator }))).toEqual([400, { message: 'TERMINAL_CLAIM_INVALID' }]);
});

test('a resident secret opens the register once and is replaced by the next one', async () => {
  const owner = standin.token();
  const [, adopted] = await answer(post('/terminals/adopt', { stay_signed_in: true }, { token: owner }));
  const registerToken = adopted.register_token as string;
  const secret = adopted.resident_secret as string;
  expect(secret).toEqual(expect.any(String));

  const [opened, session] = await answer(post('/terminals/me/resident/session', { secret }, { token: registerToken }));
  expect(opened).toBe(200);
  expect(session).toMatchObject({ locale: 'fr', operator: { id: standin.shop.ownerId } });
  expect(session.resident_secret).not.toEqual(secret);
  expect(await answer(post('/terminals/me/resident/session', { secret }, { token: registerToken }))).toEqual([
    401,
    { message: 'RESIDENT_NOT_RECOGNISED' },
  ]);

  // A sign-out with the user's token ends the residence of this register.
  const signedOut = await standin.request('/terminals/me/resident', {
    method: 'DELETE',
    token: session.access_token as string,
    headers: { 'X-Register': registerToken },
  });
  expect(signedOut.status).toBe(204);
  expect((await post('/terminals/me/resident/session', { secret: session.resident_secret }, { token: registerToken })).status).toBe(401);
});

test('sign-in with stay signed in on an adopted register issues a resident secret; wrong passwords are rate limited', async () => {
  const email = `${standin.shop.ownerId}@test.invalid`;
  const [, adopted] = await answer(post('/terminals/adopt', {}, { token: standin.token() }));
  const headers = { 'X-Register': adopted.register_token as string };
  const [, staying] = await answer(post('/auth/login', { email, password: 'secret-password', stay_signed_in: true }, { headers }));
  expect(staying.resident_secret).toEqual(expect.any(String));
  const [, plain] = await answer(post('/auth/login', { email, password: 'secret-password' }, { headers }));
  expect(plain.resident_secret).toBeUndefined();

  const statuses = [];
  for (let attempt = 0; attempt < 11; attempt += 1) statuses.push((await post('/auth/login', { email, password: 'wrong' })).status);
  expect(statuses.slice(0, 10).every((status) => status === 401)).toBe(true);
  expect(await answer(post('/auth/login', { email, password: 'secret-password' }))).toEqual([429, { message: 'LOGIN_RATE_LIMITED' }]);
});

test('relabelling checks the label; the shop list marks the current shop', async () => {
  const owner = standin.token();
  const [, adopted] = await answer(post('/terminals/adopt', {}, { token: owner }));
  const [, me] = await answer(standin.request('/terminals/me', { token: owner, headers: { 'X-Register': adopted.register_token as string } }));
  const patch = (label: string) => standin.request(`/terminals/${me.id as string}`, { method: 'PATCH', token: owner, body: JSON.stringify({ label }) });
  expect((await answer(patch('  Vitrine  ')))[1]).toMatchObject({ label: 'Vitrine' });
  expect((await answer(patch('   ')))[1].message).toBe('LABEL_REQUIRED: label');
  expect((await answer(patch('x'.repeat(61))))[1].message).toBe('LABEL_TOO_LONG: label');
  const shops = (await (await standin.request('/users/me/establishments', { token: owner })).json()) as { is_current: boolean }[];
  expect(shops).toEqual([expect.objectContaining({ id: standin.shop.establishmentId, is_current: true })]);
});

test('the owner retires, unlocks and ends residences across the fleet; an operator names only the register at hand', async () => {
  const owner = standin.token();
  const operator = standin.token({ sub: standin.addUser('operator', { can_sell: true }) });
  const counter = standin.addRegister('Comptoir');
  const back = standin.addRegister('Réserve');
  const later = new Date(Date.now() + 3_600_000).toISOString();
  standin.db.prepare('UPDATE registers SET locked_until = ?, resident_user_id = ? WHERE id = ?').run(later, standin.shop.ownerId, counter.id);
  const rowOf = async (id: string) => {
    const { registers } = (await (await standin.request('/terminals', { token: owner })).json()) as { registers: { id: string }[] };
    return registers.find((register) => register.id === id);
  };
  expect(await rowOf(counter.id)).toMatchObject({ locked_until: later, resident: { user_id: standin.shop.ownerId } });

  const act = (token: string, path: string) => post(`/terminals/${counter.id}/${path}`, undefined, { token }).then((reply) => reply.status);
  for (const path of ['unlock', 'resident/end', 'revoke']) expect(await act(operator, path)).toBe(403);
  expect(await act(owner, 'unlock')).toBe(204);
  expect(await act(owner, 'resident/end')).toBe(204);
  expect(await rowOf(counter.id)).toMatchObject({ status: 'active', locked_until: null, resident: null });
  expect(await act(owner, 'revoke')).toBe(204);
  expect(await rowOf(counter.id)).toMatchObject({ status: 'retired' });

  const rename = (id: string, headers: Record<string, string> = {}) =>
    standin.request(`/terminals/${id}`, { method: 'PATCH', token: operator, headers, body: JSON.stringify({ label: 'Vitrine' }) }).then((reply) => reply.status);
  expect(await rename(back.id, { 'X-Register': back.token })).toBe(200);
  expect(await rename(counter.id, { 'X-Register': back.token })).toBe(403);
  expect(await rename(back.id)).toBe(403);
});

test('a register whose drawer is open is not retired until the drawer is closed', async () => {
  const owner = standin.token();
  const till = standin.addRegister('Tiroir ouvert');
  const drawer = (path: string, body: object) => post(path, body, { token: owner, headers: { 'X-Register': till.token } });
  expect((await drawer('/sessions/open', { opening_float_cents: 0 })).status).toBe(201);
  const refused = await post(`/terminals/${till.id}/revoke`, undefined, { token: owner });
  expect([refused.status, await refused.json()]).toEqual([409, { message: 'TERMINAL_HAS_OPEN_SESSION' }]);
  expect((await drawer('/sessions/close', { counted_cash_cents: 0 })).status).toBe(200);
  expect((await post(`/terminals/${till.id}/revoke`, undefined, { token: owner })).status).toBe(204);
});

test('a claim code stops working after its 48 hours', async () => {
  const owner = standin.token();
  const [, claim] = await answer(post('/terminals/claims', {}, { token: owner }));
  expect(Date.parse(claim.expires_at as string) - Date.now()).toBeGreaterThan(48 * 3_600_000 - 60_000);
  standin.db.prepare('UPDATE claim_codes SET expires_at = ?').run(new Date(Date.now() - 1000).toISOString());
  expect(await answer(post('/terminals/adopt', { code: claim.code }, { token: owner }))).toEqual([400, { message: 'TERMINAL_CLAIM_INVALID' }]);
});

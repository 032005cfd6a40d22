import { afterAll, beforeAll, expect, test } from 'vitest';
import { hashPassword } from '../security/passwords.ts';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';

let standin: RunningStandin;
let operatorId: string;
beforeAll(async () => {
  standin = await startStandin();
  operatorId = standin.addUser('operator', { can_sell: true });
  standin.db.prepare('UPDATE memberships SET pin_hash = ? WHERE user_id = ?').run(hashPassword('1357', standin.settings.passwordHashCost), operatorId);
});
afterAll(() => standin.close());

async function call(path: string, init: { method?: string; token?: string; register?: string; body?: unknown } = {}) {
  const response = await standin.request(path, {
    method: init.method ?? (init.body === undefined ? 'GET' : 'POST'),
    token: init.token,
    headers: init.register ? { 'X-Register': init.register } : {},
    body: init.body === undefined ? undefined : JSON.stringify(init.body),
  });
  const text = await response.text();
  return [response.status, text ? (JSON.parse(text) as Record<string, unknown> & unknown[]) : null] as const;
}

test('a lock is taken back by code on the till that made it, once', async () => {
  const here = standin.addRegister('Comptoir');
  const there = standin.addRegister('Atelier');
  const [, lock] = await call('/operators/lock', { method: 'POST', token: standin.token(), register: here.token });
  const handover = lock!.handover_token as string;

  const [listed, operators] = await call('/operators', { token: handover, register: here.token });
  expect([listed, operators]).toEqual([200, [expect.objectContaining({ id: operatorId, role: 'operator', last_name: 'operator' })]]);
  expect(await call('/operators', { token: handover, register: there.token })).toEqual([403, { message: 'HANDOVER_NOT_THIS_TILL' }]);
  expect(await call('/operators', { token: handover })).toEqual([403, { message: 'HANDOVER_NOT_THIS_TILL' }]);

  const [switched, reply] = await call('/operators/switch', { token: handover, register: here.token, body: { pin: '1357' } });
  expect(switched).toBe(200);
  expect(reply).toMatchObject({ locale: 'fr', operator: { id: operatorId } });
  const [, me] = await call('/users/me', { token: reply!.access_token as string });
  expect(me!.id).toBe(operatorId);
  expect(await call('/operators/switch', { token: handover, register: here.token, body: { pin: '1357' } })).toEqual([
    401,
    { message: 'HANDOVER_TOKEN_SCOPE' },
  ]);
});

test('wrong codes block the keypad of the till until an owner unlocks it; the shop has its own limit', async () => {
  const till = standin.addRegister('Vitrine');
  const wrong = () => call('/operators/switch', { token: till.token, body: { pin: '0000' } });
  const statuses = [];
  for (let attempt = 0; attempt < 6; attempt += 1) statuses.push((await wrong())[0]);
  expect(statuses).toEqual([401, 401, 401, 401, 401, 423]);
  expect(await call('/operators/switch', { token: till.token, body: { pin: '1357' } })).toEqual([423, { message: 'PIN_LOCKED' }]);
  const [, registers] = await call('/terminals', { token: standin.token() });
  expect((registers!.registers as { id: string; locked_until: string | null }[]).find((r) => r.id === till.id)!.locked_until).not.toBeNull();

  expect((await call(`/terminals/${till.id}/unlock`, { method: 'POST', token: standin.token() }))[0]).toBe(204);
  expect((await call('/operators/switch', { token: till.token, body: { pin: '1357', user_id: operatorId } }))[0]).toBe(200);
  expect((await call('/operators/switch', { token: till.token, body: { pin: '1357', user_id: standin.shop.ownerId } }))[0]).toBe(401);

  // Spread over several tills, the wrong codes still add up for the shop.
  for (let index = 0; index < 4; index += 1) {
    const other = standin.addRegister(`Caisse ${index}`);
    for (let attempt = 0; attempt < 4; attempt += 1) await call('/operators/switch', { token: other.token, body: { pin: '9999' } });
  }
  const fresh = standin.addRegister('Nouvelle');
  expect(await call('/operators/switch', { token: fresh.token, body: { pin: '1357' } })).toEqual([423, { message: 'PIN_LOCKED_SHOP' }]);
});

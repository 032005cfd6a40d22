import { afterAll, beforeAll, expect, test } from 'vitest';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';

let standin: RunningStandin;
beforeAll(async () => {
  standin = await startStandin();
});
afterAll(() => standin.close());

async function call(path: string, token: string, body?: unknown) {
  const response = await standin.request(path, { method: body === undefined ? 'GET' : 'POST', token, body: body === undefined ? undefined : JSON.stringify(body) });
  const text = await response.text();
  return [response.status, text ? (JSON.parse(text) as Record<string, unknown>) : null] as const;
}

test('a training session works in the twin until it is left; the twin is no shop to sign in to', async () => {
  const seller = standin.token({ sub: standin.addUser('operator', { can_sell: true }) });
  const [, options] = await call('/training/options', seller);
  expect(options).toEqual({ available: true, enabled: true, owners: [{ id: standin.shop.ownerId, name: 'Test owner' }] });

  expect(await call('/training/enter', seller, { supervisor_user_id: 'nobody' })).toEqual([400, { message: 'TRAINING_SUPERVISOR_INVALID' }]);
  const [entered, reply] = await call('/training/enter', seller, { supervisor_user_id: standin.shop.ownerId });
  expect(entered).toBe(200);
  const training = reply!.training_token as string;
  const [, twin] = await call('/establishments/me', training);
  expect(twin).toMatchObject({ name: 'Boutique test' });
  expect(twin!.id).not.toBe(standin.shop.establishmentId);
  expect((await call('/training/options', training))[1]).toEqual({ message: 'TRAINING_SCOPE_MISMATCH' });
  const [, shops] = await call('/users/me/establishments', reply!.access_token as string);
  expect(shops).toEqual([expect.objectContaining({ id: standin.shop.establishmentId })]);

  expect(await call('/training/leave', reply!.access_token as string, { session_id: reply!.session_id })).toEqual([200, { completed: [] }]);
  expect(await call('/users/me', training)).toEqual([401, { message: 'TRAINING_SESSION_ENDED' }]);
});

test('entry needs the right to sell and a shop that switched training on', async () => {
  const viewer = standin.token({ sub: standin.addUser('operator', {}) });
  expect((await call('/training/enter', viewer, { supervisor_user_id: standin.shop.ownerId }))[0]).toBe(403);
  standin.db.prepare('UPDATE establishments SET training_enabled = 0 WHERE id = ?').run(standin.shop.establishmentId);
  expect(await call('/training/enter', standin.token(), { supervisor_user_id: standin.shop.ownerId })).toEqual([403, { message: 'TRAINING_DISABLED' }]);
});

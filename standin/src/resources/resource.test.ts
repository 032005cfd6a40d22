import { afterAll, beforeAll, expect, test } from 'vitest';
import { z } from 'zod';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';
import { resourceRoutes } from './resource.ts';

const tags = resourceRoutes({
  path: '/test/tags',
  family: 'test-tags',
  fields: z.object({ label: z.string().min(1, 'LABEL_REQUIRED'), colour: z.string().optional(), archived: z.boolean() }),
  filters: { archived: 'archived' },
  kind: 'catalogue.changed',
  write: 'can_edit_catalogue',
});

let standin: RunningStandin;
beforeAll(async () => {
  standin = await startStandin({ routes: tags });
});
afterAll(() => standin.close());

type Tag = { id: string; version_id: string; label: string; archived: boolean };
const call = async (path: string, init: RequestInit = {}) => {
  const response = await standin.request(path, { token: standin.token(), ...init });
  return { status: response.status, body: response.status === 204 ? null : ((await response.json()) as Record<string, unknown>) };
};
const create = async (label: string, archived = false) =>
  (await call('/test/tags', { method: 'POST', body: JSON.stringify({ label, archived }) })).body as unknown as Tag;

test('lists in creation order, filtered, a page at a time through the cursor', async () => {
  for (const label of ['a', 'b', 'c', 'd']) await create(label);
  await create('old', true);
  const first = await call('/test/tags?archived=false&limit=3');
  expect((first.body!.items as Tag[]).map((tag) => tag.label)).toEqual(['a', 'b', 'c']);
  const second = await call(`/test/tags?archived=false&limit=3&cursor=${first.body!.next_cursor as string}`);
  expect((second.body!.items as Tag[]).map((tag) => tag.label)).toEqual(['d']);
  expect(second.body!.next_cursor).toBeNull();
  expect((await call('/test/tags?limit=0')).status).toBe(400);
});

test('a patch must name the version it started from; a stale one answers a conflict with the current record', async () => {
  const tag = await create('Révision');
  const patched = await call(`/test/tags/${tag.id}`, {
    method: 'PATCH',
    body: JSON.stringify({ expected_version_id: tag.version_id, colour: 'red' }),
  });
  expect(patched.status).toBe(200);
  expect(patched.body).toMatchObject({ label: 'Révision', colour: 'red' });
  expect(patched.body!.version_id).not.toBe(tag.version_id);

  const stale = await call(`/test/tags/${tag.id}`, { method: 'PATCH', body: JSON.stringify({ expected_version_id: tag.version_id, label: 'x' }) });
  expect(stale.status).toBe(409);
  expect(stale.body).toMatchObject({ message: 'VERSION_CONFLICT: test-tags', current: { colour: 'red' } });
  const missing = await call(`/test/tags/${tag.id}`, { method: 'PATCH', body: JSON.stringify({ label: 'x' }) });
  expect(missing.body!.message).toBe('EXPECTED_VERSION_REQUIRED: expected_version_id');
  const invalid = await call(`/test/tags/${tag.id}`, {
    method: 'PATCH',
    body: JSON.stringify({ expected_version_id: patched.body!.version_id, label: '' }),
  });
  expect(invalid.body!.message).toBe('LABEL_REQUIRED: label');
});

test('get and delete; records of another shop stay out of reach', async () => {
  const tag = await create('Temporaire');
  expect((await call(`/test/tags/${tag.id}`)).body).toMatchObject({ label: 'Temporaire' });
  expect((await call(`/test/tags/${tag.id}`, { method: 'DELETE' })).status).toBe(204);
  expect((await call(`/test/tags/${tag.id}`)).status).toBe(404);
  expect((await call('/test/tags/%E0%A4%A')).body).toEqual({ message: 'INVALID_PATH' });
  expect((await call('//test/tags')).status).toBe(200);

  const other = standin.token({ establishmentId: 'another-shop' });
  const foreign = await create('Privé');
  const response = await standin.request(`/test/tags/${foreign.id}`, { token: other });
  expect(response.status).toBe(401);
});

test('writes need the declared right', async () => {
  const operator = standin.addUser('operator', { can_view_catalogue: true });
  const response = await standin.request('/test/tags', {
    method: 'POST',
    token: standin.token({ sub: operator }),
    body: JSON.stringify({ label: 'x', archived: false }),
  });
  expect(response.status).toBe(403);
  expect((await standin.request('/test/tags', { token: standin.token({ sub: operator }) })).status).toBe(200);
});

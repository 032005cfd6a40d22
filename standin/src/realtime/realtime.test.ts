import { afterAll, beforeAll, expect, test } from 'vitest';
import { z } from 'zod';
import { resourceRoutes } from '../resources/resource.ts';
import { readEvents } from '../testing/events.ts';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';

let standin: RunningStandin;
beforeAll(async () => {
  standin = await startStandin({
    routes: resourceRoutes({ path: '/test/notes', family: 'test-notes', fields: z.object({ text: z.string() }), kind: 'quote.changed' }),
  });
});
afterAll(() => standin.close());

async function ticket(): Promise<string> {
  const response = await standin.request('/realtime/ticket', { method: 'POST', token: standin.token() });
  return ((await response.json()) as { ticket: string }).ticket;
}

test('a write reaches the shop stream as its change kind, naming the till that made it', async () => {
  const register = standin.addRegister();
  const stream = await fetch(`${standin.url}/realtime/stream?ticket=${encodeURIComponent(await ticket())}`);
  expect(stream.headers.get('content-type')).toBe('text/event-stream');
  const events = readEvents(stream, 1);
  await standin.request('/test/notes', {
    method: 'POST',
    token: standin.token(),
    headers: { 'X-Register': register.token },
    body: JSON.stringify({ text: 'hello' }),
  });
  expect(await events).toEqual([{ v: 1, kind: 'quote.changed', establishmentId: standin.shop.establishmentId, terminalId: register.id }]);
});

test('a ticket opens one stream only; a failed write sends nothing', async () => {
  const once = await ticket();
  const stream = await fetch(`${standin.url}/realtime/stream?ticket=${once}`);
  const reused = await fetch(`${standin.url}/realtime/stream?ticket=${once}`);
  expect(reused.status).toBe(401);
  expect(await reused.json()).toEqual({ message: 'REALTIME_TICKET_INVALID' });

  const events = readEvents(stream, 1);
  await standin.request('/test/notes', { method: 'POST', token: standin.token(), body: JSON.stringify({ text: 1 }) });
  await standin.request('/test/notes', { method: 'POST', token: standin.token(), body: JSON.stringify({ text: 'second' }) });
  expect(await events).toEqual([{ v: 1, kind: 'quote.changed', establishmentId: standin.shop.establishmentId }]);
});

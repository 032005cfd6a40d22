import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { openChangeStream, readEvents } from '../testing/events.ts';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';

let standin: RunningStandin;
let clock: Date;

beforeEach(async () => {
  clock = new Date('2026-12-20T09:00:00.000Z');
  standin = await startStandin({ settings: { testRoutes: true }, now: () => clock });
});
afterEach(() => standin.close());

async function call(method: string, path: string, body?: unknown, token = standin.token()) {
  const response = await standin.request(path, { method, token, ...(body === undefined ? {} : { body: JSON.stringify(body) }) });
  const text = await response.text();
  return { status: response.status, body: text ? (JSON.parse(text) as Record<string, unknown>) : null };
}

/** Raises a notification one minute after the previous one. */
async function raise(kind = 'stock_low_digest', severity = 'info', params: Record<string, unknown> = { count: 3 }) {
  clock = new Date(clock.getTime() + 60_000);
  const answer = await call('POST', '/testing/notifications', { kind, severity, params });
  expect(answer.status).toBe(201);
  return answer.body as { id: string; created_at: string };
}

const list = async (query = '') => (await call('GET', `/notifications${query}`)).body as { items: { id: string; read_at: string | null }[]; unread: number };

describe('notifications', () => {
  test('listed newest first with the unread count of the whole shop, `limit` cutting the items only', async () => {
    const first = await raise();
    const second = await raise('fiscal_closure_automatic', 'warning', { number: 12, net_ttc_cents: 120_000 });
    const third = await raise('card_refund_failed', 'critical');
    expect(await list()).toMatchObject({ items: [{ id: third.id }, { id: second.id, params: { number: 12 } }, { id: first.id }], unread: 3 });
    expect(await list('?limit=1')).toMatchObject({ items: [{ id: third.id }], unread: 3 });
    expect((await call('GET', '/notifications?limit=0')).status).toBe(400);
  });

  test('one is marked read and unread again; an id of another shop or none is not found', async () => {
    const item = await raise();
    expect((await call('POST', `/notifications/${item.id}/read`)).status).toBe(204);
    expect(await list()).toMatchObject({ items: [{ read_at: clock.toISOString() }], unread: 0 });
    expect((await call('DELETE', `/notifications/${item.id}/read`)).status).toBe(204);
    expect(await list()).toMatchObject({ items: [{ read_at: null }], unread: 1 });

    const elsewhere = await startStandin({ settings: { testRoutes: true } });
    try {
      const answer = await elsewhere.request(`/notifications/${item.id}/read`, { method: 'POST', token: elsewhere.token() });
      expect(answer.status).toBe(404);
      expect(await answer.json()).toEqual({ message: 'NOTIFICATION_NOT_FOUND' });
    } finally {
      await elsewhere.close();
    }
  });

  test('marking all read stops at `before`: a notification raised after it stays unread', async () => {
    await raise();
    const seen = await raise();
    const later = await raise();
    const answer = await call('POST', '/notifications/read', { before: seen.created_at });
    expect(answer).toEqual({ status: 200, body: { marked: 2 } });
    const after = await list();
    expect(after.unread).toBe(1);
    expect(after.items.find((item) => item.read_at === null)?.id).toBe(later.id);
    expect((await call('POST', '/notifications/read', { before: 'yesterday' })).status).toBe(400);
  });

  test('each one raised is announced on the shop’s change stream', async () => {
    const stream = await openChangeStream(standin);
    await raise();
    expect(await readEvents(stream, 1)).toEqual([{ v: 1, kind: 'notification.created', establishmentId: standin.shop.establishmentId }]);
  });

  test('the test route refuses unknown kinds, and is not there unless the test routes are on', async () => {
    expect((await call('POST', '/testing/notifications', { kind: 'lottery_won' })).body).toMatchObject({ message: 'INVALID_NOTIFICATION: kind' });
    const plain = await startStandin();
    try {
      const answer = await plain.request('/testing/notifications', { method: 'POST', token: plain.token(), body: JSON.stringify({ kind: 'stock_low_digest' }) });
      expect(answer.status).toBe(404);
    } finally {
      await plain.close();
    }
  });
});

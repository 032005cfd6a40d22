import { afterAll, beforeAll, expect, test } from 'vitest';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';
import { appendTechnicalEvent } from './technical-events.ts';

let standin: RunningStandin;
beforeAll(async () => {
  standin = await startStandin();
});
afterAll(() => standin.close());

const WIDE = 'from=2000-01-01T00:00:00Z&to=2100-01-01T00:00:00Z';
const events = async (query: string, token = standin.token()) => {
  const reply = await standin.request(`/technical-events?${query}`, { token });
  return [reply.status, await reply.json()] as [number, { events: Record<string, unknown>[]; total: number; message?: string }];
};

test('pairing a till and exporting are logged with who did it, on which till, over which period', async () => {
  const owner = standin.token();
  const adopt = (body: unknown) => standin.request('/terminals/adopt', { method: 'POST', body: JSON.stringify(body), token: owner });
  const created = (await (await adopt({})).json()) as { register_token: string };
  const me = (await (await standin.request('/terminals/me', { token: owner, headers: { 'X-Register': created.register_token } })).json()) as { id: string; label: string };
  const takenOver = (await (await adopt({ terminal_id: me.id, takeover: true })).json()) as { register_token: string };
  const period = 'from=2026-03-01T00:00:00.000Z&to=2026-04-01T00:00:00.000Z';
  expect((await standin.request(`/stock-movements/export.csv?${period}`, { token: owner, headers: { 'X-Register': takenOver.register_token } })).status).toBe(200);

  const [, page] = await events(WIDE);
  expect(page.events.map(({ event_code, terminal_label, actor_user_id, payload }) => ({ event_code, terminal_label, actor_user_id, payload }))).toEqual([
    { event_code: 'export_generated', terminal_label: me.label, actor_user_id: standin.shop.ownerId, payload: { format: 'stock_movements_csv', rows: 0, from: '2026-03-01T00:00:00.000Z', to: '2026-04-01T00:00:00.000Z' } },
    { event_code: 'terminal_paired', terminal_label: me.label, actor_user_id: standin.shop.ownerId, payload: { created: false, label: me.label } },
    { event_code: 'terminal_paired', terminal_label: me.label, actor_user_id: standin.shop.ownerId, payload: { created: true, label: me.label } },
  ]);
  expect(page.events[0]!.actor_name).toEqual(expect.any(String));
});

test('pages run newest first, count the whole period, and name the system and deleted accounts as such', async () => {
  const shop = standin.shop.establishmentId;
  const gone = '00000000-0000-4000-8000-000000000000';
  for (let minute = 0; minute < 7; minute += 1) {
    appendTechnicalEvent(standin.db, {
      establishmentId: shop,
      occurredAt: new Date(Date.UTC(2025, 0, 10, 9, minute)).toISOString(),
      eventCode: 'clock_skew_detected',
      actorUserId: minute === 0 ? gone : null,
      payload: { skew_seconds: minute },
    });
  }
  const january = 'from=2025-01-01T00:00:00Z&to=2025-02-01T00:00:00Z';
  const [, first] = await events(`${january}&page=1&page_size=3`);
  const [, last] = await events(`${january}&page=3&page_size=3`);
  expect(first.total).toBe(7);
  expect(first.events.map((event) => (event.payload as { skew_seconds: number }).skew_seconds)).toEqual([6, 5, 4]);
  expect(first.events[0]).toMatchObject({ actor_user_id: null, actor_name: null });
  expect(last.events).toEqual([expect.objectContaining({ actor_user_id: gone, actor_name: null })]);
});

test.each([
  ['a page of nothing', `${WIDE}&page=0`, 'INVALID_PAGE'],
  ['a page in part', `${WIDE}&page=1.5`, 'INVALID_PAGE'],
  ['a page of more than 200', `${WIDE}&page_size=201`, 'INVALID_PAGE'],
  ['a period without its end', 'from=2026-01-01T00:00:00Z', 'INVALID_PERIOD'],
])('refuses %s', async (_case, query, code) => {
  expect(await events(query)).toEqual([400, { message: code }]);
});

test('reading the log takes the right to export the journal', async () => {
  const viewer = standin.addUser('operator', { can_view_journal: true });
  const exporter = standin.addUser('operator', { can_export_journal: true });
  expect((await events(WIDE, standin.token({ sub: viewer })))[0]).toBe(403);
  expect((await events(WIDE, standin.token({ sub: exporter })))[0]).toBe(200);
});

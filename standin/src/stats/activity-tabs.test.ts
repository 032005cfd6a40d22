import { afterAll, beforeAll, expect, test } from 'vitest';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';

let standin: RunningStandin;
const clock = new Date('2026-12-16T12:00:00Z');
beforeAll(async () => {
  standin = await startStandin({ now: () => clock });
});
afterAll(() => standin.close());

const WEEK = 'from=2026-12-13T23:00:00.000Z&to=2026-12-20T22:59:59.999Z';
const LAST_YEAR = 'from=2024-12-31T23:00:00.000Z&to=2025-12-31T22:59:59.999Z';
async function get(path: string, token = standin.token()) {
  const reply = await standin.request(path, { token });
  const body = (await reply.json()) as Record<string, unknown>;
  return [reply.status, reply.ok ? body : String(body.message).split(':')[0]] as const;
}

test('the workshop and rentals answers say the shop runs them, and that nothing of them is recorded', async () => {
  standin.db.prepare(`UPDATE establishments SET trades = '["bike","workshop"]' WHERE id = ?`).run(standin.shop.establishmentId);
  expect(await get('/stats/workshop/now')).toEqual([200, { offered: true, recorded: false }]);
  expect(await get('/stats/rentals/now')).toEqual([200, { offered: false, recorded: false }]);
  for (const path of ['/stats/workshop', '/stats/workshop/mechanics', '/stats/workshop/fleet', '/stats/rentals']) {
    expect(await get(`${path}?${WEEK}`)).toEqual([200, { from: '2026-12-13T23:00:00.000Z', to: '2026-12-20T22:59:59.999Z', recorded: false }]);
  }
});

test.for<[string, Record<string, boolean>, string, number, string]>([
  ['without the statistics right', {}, `/stats/workshop/now`, 403, 'PERMISSION_DENIED'],
  ['beyond the look-back', { can_view_stats: true }, `/stats/rentals?${LAST_YEAR}`, 403, 'STATS_PERIOD_OUT_OF_SCOPE'],
  ['for the fleet, which only owners read', { can_view_stats: true }, `/stats/workshop/fleet?${WEEK}`, 403, 'PERMISSION_DENIED'],
])('an operator is refused %s', async ([, rights, path, status, code]) => {
  const operator = standin.addUser('operator', rights);
  standin.db.prepare('UPDATE memberships SET stats_scope_days = 30 WHERE user_id = ?').run(operator);
  expect(await get(path, standin.token({ sub: operator }))).toEqual([status, code]);
});

import { afterAll, beforeAll, expect, test } from 'vitest';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';

let standin: RunningStandin;
beforeAll(async () => {
  standin = await startStandin();
});
afterAll(() => standin.close());

const journal = async (query: string, token = standin.token()) => {
  const reply = await standin.request(`/journal?${query}`, { token });
  return [reply.status, await reply.json()] as [number, unknown];
};

test('a period lists its sealed entries with their till, author and cash session', async () => {
  const till = standin.addRegister('Comptoir');
  const before = new Date(Date.now() - 1000).toISOString();
  const opened = await standin.request('/sessions/open', { method: 'POST', body: JSON.stringify({ opening_float_cents: 5000 }), token: standin.token(), headers: { 'X-Register': till.token } });
  expect(opened.status).toBe(201);
  const after = new Date(Date.now() + 60_000).toISOString();

  const [status, entries] = await journal(`from=${before}&to=${after}&terminal_id=${till.id}`);
  expect(status).toBe(200);
  const [entry] = entries as Record<string, unknown>[];
  expect(entries).toHaveLength(1);
  expect(entry).toMatchObject({ entry_type: 'session_open', terminal_label: 'Comptoir', origin: 'retail', sequence_number: 1, payload: { opening_float_cents: 5000 } });
  expect((entry!.cash_session as { opening_entry_id: string }).opening_entry_id).toBe(entry!.id);
  expect(entry!.operator_first_name).toEqual(expect.any(String));

  expect(await journal(`from=${after}&to=${after}&terminal_id=${till.id}`)).toEqual([200, []]);
});

test.each([
  ['a period without its start', 'to=2026-01-01T00:00:00Z', 'INVALID_PERIOD'],
  ['a limit of nothing', 'from=2026-01-01T00:00:00Z&to=2026-01-02T00:00:00Z&limit=0', 'INVALID_LIMIT'],
  ['a limit above 5000', 'from=2026-01-01T00:00:00Z&to=2026-01-02T00:00:00Z&limit=5001', 'INVALID_LIMIT'],
])('refuses %s', async (_case, query, code) => {
  expect(await journal(query)).toEqual([400, { message: code }]);
});

test('an operator without the journal right cannot read it', async () => {
  const operator = standin.addUser('operator', { can_sell: true });
  const [status] = await journal('from=2026-01-01T00:00:00Z&to=2026-01-02T00:00:00Z', standin.token({ sub: operator }));
  expect(status).toBe(403);
});

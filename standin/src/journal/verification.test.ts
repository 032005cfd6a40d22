import { afterEach, beforeEach, expect, test } from 'vitest';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';
import { appendEntry, type SealedEntry } from './chain.ts';
import { appendTechnicalEvent } from './technical-events.ts';

let standin: RunningStandin;
beforeEach(async () => {
  standin = await startStandin({ settings: { testRoutes: true } });
});
afterEach(() => standin.close());

const post = async (path: string, body: unknown, token = standin.token()) => {
  const reply = await standin.request(path, { method: 'POST', body: JSON.stringify(body), token });
  return [reply.status, reply.status === 204 ? null : await reply.json()] as [number, Record<string, unknown> | null];
};
const verify = (body: unknown = {}) => post('/journal/verify', body);

/** Three sealed sales on a till, the second on the first of March. */
function sealSales(terminalId: string, entryType = 'sale'): SealedEntry[] {
  return ['2026-02-27T10:00:00.000Z', '2026-03-01T10:00:00.000Z', '2026-03-02T10:00:00.000Z'].map((occurredAt) =>
    standin.db.transaction(() =>
      appendEntry(standin.db, {
        establishmentId: standin.shop.establishmentId,
        terminalId,
        entryType: entryType as 'sale',
        occurredAt,
        amountTotalCents: 1200,
        operatorUserId: null,
        payload: {},
      }),
    )(),
  );
}

test('an untouched journal is intact, counted over the period asked, and the run is logged', async () => {
  sealSales(standin.addRegister('Comptoir').id);
  expect(await verify({ start_date: '2026-03-01', end_date: '2026-03-31' })).toEqual([
    200,
    { valid: true, entry_count: 2, technical_log: { valid: true, broken_at_sequence: null } },
  ]);
  expect((await verify())[1]).toMatchObject({ valid: true, entry_count: 3 });
  const events = await standin.request('/technical-events?from=2000-01-01T00:00:00Z&to=2100-01-01T00:00:00Z', { token: standin.token() });
  expect(await events.json()).toMatchObject({
    total: 2,
    events: [
      { event_code: 'chain_verified', payload: { valid: true, entry_count: 3, start_date: null } },
      { event_code: 'chain_verified', payload: { valid: true, entry_count: 2, start_date: '2026-03-01', end_date: '2026-03-31' } },
    ],
  });
});

test.each([
  ['an altered entry', 'alter', 'hash_chain'],
  ['a deleted entry', 'delete', 'entries_removed'],
])('%s is found at its place on its till', async (_case, action, reason) => {
  const entries = sealSales(standin.addRegister('Comptoir').id);
  expect(await post('/testing/tamper', { log: 'journal', id: entries[1]!.id, action })).toEqual([204, null]);
  expect((await verify())[1]).toEqual({
    valid: false,
    entry_count: action === 'delete' ? 2 : 3,
    reason,
    broken_at: { sequence_number: 2, terminal_label: 'Comptoir', terminal_is_system: false, terminal_kind: 'register' },
    technical_log: { valid: true, broken_at_sequence: null },
  });
});

test('a break on the closures chain names that chain', async () => {
  const entries = sealSales('closures', 'fiscal_closure');
  await post('/testing/tamper', { log: 'journal', id: entries[0]!.id, action: 'alter' });
  expect((await verify())[1]).toMatchObject({
    valid: false,
    broken_at: { sequence_number: 1, terminal_label: null, terminal_is_system: true, terminal_kind: 'closure' },
  });
});

test('an altered technical log is reported beside a valid journal', async () => {
  sealSales(standin.addRegister('Comptoir').id);
  const shop = standin.shop.establishmentId;
  const record = () => appendTechnicalEvent(standin.db, { establishmentId: shop, occurredAt: new Date().toISOString(), eventCode: 'api_started', actorUserId: null, payload: {} });
  record();
  const second = record();
  record();
  await post('/testing/tamper', { log: 'technical_events', id: second.id, action: 'alter' });
  expect((await verify())[1]).toEqual({ valid: true, entry_count: 3, technical_log: { valid: false, broken_at_sequence: 2 } });
});

test.each([
  ['a day that does not exist', { start_date: '2026-02-30' }],
  ['a start after the end', { start_date: '2026-03-02', end_date: '2026-03-01' }],
  ['a time in place of a day', { end_date: '2026-03-01T00:00:00Z' }],
])('refuses %s', async (_case, body) => {
  expect(await verify(body)).toEqual([400, { message: 'INVALID_PERIOD' }]);
});

test('the tampering route is for tests only, for the owner, and for rows of the shop', async () => {
  const entries = sealSales(standin.addRegister('Comptoir').id);
  const operator = standin.addUser('operator', { can_view_journal: true });
  expect((await post('/testing/tamper', { log: 'journal', id: entries[0]!.id, action: 'alter' }, standin.token({ sub: operator })))[0]).toBe(403);
  expect((await post('/testing/tamper', { log: 'journal', id: 'elsewhere', action: 'delete' }))[0]).toBe(404);
  const closed = await startStandin();
  try {
    const reply = await closed.request('/testing/tamper', { method: 'POST', body: '{}', token: closed.token() });
    expect(reply.status).toBe(404);
  } finally {
    await closed.close();
  }
});

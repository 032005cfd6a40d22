import { afterAll, beforeAll, expect, test } from 'vitest';
import { appendEntry } from '../journal/chain.ts';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';
import { editBehindTheService } from '../testing/sealed-rows.ts';
import { readZip } from '../testing/zip-reader.ts';

let standin: RunningStandin;
let clock = new Date('2026-11-02T08:00:00Z');
let till: { id: string; token: string };
let twin = '';
let trainingToken = '';

type Json = Record<string, unknown>;

async function call(method: string, path: string, body?: unknown, token = standin.token()): Promise<[number, Json & Json[]]> {
  const reply = await standin.request(path, { method, token, ...(body === undefined ? {} : { body: JSON.stringify(body) }) });
  return [reply.status, (await reply.json()) as Json & Json[]];
}

/** A sealed sale of 9 € on the till, in the shop or in a twin. */
const seal = (establishmentId: string, occurredAt: string) =>
  standin.db.transaction(() =>
    appendEntry(standin.db, { establishmentId, terminalId: till.id, entryType: 'sale', occurredAt, amountTotalCents: 900, operatorUserId: null, payload: {} }),
  )();

beforeAll(async () => {
  standin = await startStandin({ settings: { testRoutes: true }, now: () => clock });
  till = standin.addRegister('Comptoir');
  standin.db.prepare('UPDATE establishments SET training_enabled = 1 WHERE id = ?').run(standin.shop.establishmentId);
  const [, entered] = await call('POST', '/training/enter', { supervisor_user_id: standin.shop.ownerId });
  trainingToken = (entered as Json).training_token as string;
  twin = (standin.db.prepare('SELECT id FROM establishments WHERE training_twin_of = ?').get(standin.shop.establishmentId) as { id: string }).id;
  seal(standin.shop.establishmentId, '2026-11-01T10:00:00.000Z');
  seal(twin, '2026-11-01T10:30:00.000Z');
  seal(twin, '2026-11-01T11:00:00.000Z');
});
afterAll(() => standin.close());

test('owners outside training list the twins with their own licence and counts; operators and training sessions are refused', async () => {
  const [status, journals] = await call('GET', '/archive/training');
  expect(status).toBe(200);
  expect(journals).toEqual([
    { id: twin, licence_number: expect.stringMatching(/^ENT-TVC-\d{6}$/), created_at: expect.any(String), retired_at: null, entry_count: 2, last_entry_at: '2026-11-01T11:00:00.000Z' },
  ]);
  // The licence is given once and kept.
  expect((await call('GET', '/archive/training'))[1][0]!.licence_number).toBe(journals[0]!.licence_number);

  const operator = standin.token({ sub: standin.addUser('operator', { can_view_journal: true, can_export_journal: true }) });
  expect(await call('GET', '/archive/training', undefined, operator)).toEqual([403, { message: 'PERMISSION_DENIED: owner' }]);
  expect(await call('GET', '/archive/training', undefined, trainingToken)).toEqual([403, { message: 'TRAINING_SCOPE_MISMATCH' }]);
  expect((await call('GET', `/archive/training/${twin}/journal?from=2026-11-01T00:00:00Z&to=2026-11-02T00:00:00Z`, undefined, trainingToken))[0]).toBe(403);
});

test('a retired twin stays listed, and the next training session gets a new twin', async () => {
  standin.db.prepare('UPDATE establishments SET retired_at = ? WHERE id = ?').run('2026-11-01T12:00:00.000Z', twin);
  clock = new Date('2026-11-02T09:00:00Z');
  await call('POST', '/training/enter', { supervisor_user_id: standin.shop.ownerId });
  const [, journals] = await call('GET', '/archive/training');
  expect(journals.map((journal) => [journal.id === twin, journal.retired_at, journal.entry_count])).toEqual([
    [false, null, 0],
    [true, '2026-11-01T12:00:00.000Z', 2],
  ]);
  expect(journals[0]!.licence_number).toBe(`${journals[1]!.licence_number}-2`);
  expect(journals[0]!.last_entry_at).toBeNull();
});

test('a twin’s journal holds its own chain only; an id of no twin of the shop is not found', async () => {
  const [status, entries] = await call('GET', `/archive/training/${twin}/journal?from=2026-11-01T00:00:00Z&to=2026-11-02T00:00:00Z&limit=5000`);
  expect(status).toBe(200);
  expect(entries.map((entry) => [entry.sequence_number, entry.entry_type, entry.amount_total_cents, entry.terminal_label])).toEqual([
    [2, 'sale', 900, 'Comptoir'],
    [1, 'sale', 900, 'Comptoir'],
  ]);
  expect((await call('GET', `/archive/training/${twin}/journal?from=2026-11-01T00:00:00Z&to=2026-11-02T00:00:00Z&limit=5001`))[1]).toEqual({ message: 'INVALID_LIMIT' });

  const other = await startStandin();
  try {
    for (const id of [standin.shop.establishmentId, other.shop.establishmentId, 'nothing']) {
      expect(await call('POST', `/archive/training/${id}/verify`, {})).toEqual([404, { message: 'TRAINING_JOURNAL_NOT_FOUND' }]);
    }
  } finally {
    await other.close();
  }
});

test('a twin’s chain is verified apart from the shop’s, each run in its own technical log', async () => {
  const verify = async (path: string) => (await call('POST', path, { start_date: '2026-11-01', end_date: '2026-11-02' }))[1];
  const alter = (establishmentId: string) =>
    editBehindTheService(standin.db, ['journal_entries'], () =>
      standin.db.prepare('UPDATE journal_entries SET amount_total_cents = 1 WHERE establishment_id = ? AND sequence_number = 1').run(establishmentId),
    );

  alter(standin.shop.establishmentId);
  expect(await verify('/journal/verify')).toMatchObject({ valid: false, reason: 'hash_chain' });
  expect(await verify(`/archive/training/${twin}/verify`)).toEqual({ valid: true, entry_count: 2, technical_log: { valid: true, broken_at_sequence: null } });

  alter(twin);
  expect(await verify(`/archive/training/${twin}/verify`)).toMatchObject({ valid: false, reason: 'hash_chain', broken_at: { sequence_number: 1, terminal_label: 'Comptoir' } });
  const runs = (shop: string) => (standin.db.prepare("SELECT count(*) AS count FROM technical_events WHERE establishment_id = ? AND event_code = 'chain_verified'").get(shop) as { count: number }).count;
  expect([runs(standin.shop.establishmentId), runs(twin)]).toEqual([1, 2]);
});

test('a twin’s archive is made, listed apart from the shop’s, and downloads under its training name', async () => {
  const fresh = (await call('GET', '/archive/training'))[1][0]!.id as string;
  seal(fresh, '2026-11-01T14:00:00.000Z');
  const [made, row] = await call('POST', `/archive/training/${fresh}/export`, { period_start: '2026-11-01', period_end: '2026-11-01' });
  expect([made, row.status, row.first_day, row.closure]).toEqual([201, 'pending', '2026-11-01', null]);
  expect(await call('GET', `/archive/training/${fresh}/export/${row.id}/download`)).toEqual([409, { message: 'ARCHIVE_NOT_READY' }]);

  clock = new Date(clock.getTime() + 60_000);
  const [, page] = await call('GET', `/archive/training/${fresh}/exports?page=1&page_size=10`);
  expect(page).toMatchObject({ total: 1, page: 1, page_size: 10, rows: [{ id: row.id, status: 'ready' }] });
  expect((await call('GET', '/archive/exports'))[1]).toMatchObject({ total: 0 });
  // Another twin's archive is not this twin's.
  expect((await call('GET', `/archive/training/${twin}/export/${row.id}/download`))[0]).toBe(404);

  const [status, { url }] = await call('GET', `/archive/training/${fresh}/export/${row.id}/download`);
  expect(status).toBe(200);
  const file = await fetch(url as string);
  expect(file.headers.get('content-disposition')).toContain('archive-entrainement-2026-11-01-2026-11-01.zip');
  const entries = readZip(Buffer.from(await file.arrayBuffer()));
  const archived = JSON.parse(entries.find((entry) => entry.name === 'journal/entries.json')!.data.toString('utf8')) as Json[];
  expect(archived.map((entry) => [entry.establishment_id, entry.sequence_number])).toEqual([[fresh, 1]]);
});

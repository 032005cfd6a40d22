import { createHash, randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { entryHash, type SealedEntry } from '../journal/chain.ts';
import { startStandin, type RunningStandin, type Json } from '../testing/fixture.ts';
import { editBehindTheService } from '../testing/sealed-rows.ts';
import { readZip } from '../testing/zip-reader.ts';
import { runDueClosures } from '../closures/automatic.ts';

// A Paris shop (UTC+1 in winter) closing at 23:00 local.
let standin: RunningStandin;
let clock = new Date('2026-11-02T08:00:00Z');
let till: { id: string; token: string };
let product = '';

const call = (method: string, path: string, body?: unknown, token?: string) => standin.call(path, { method, body, token });

async function sell(at: string, quantity: number) {
  const cents = 900 * quantity;
  clock = new Date(at);
  const reply = await standin.request('/sales', {
    method: 'POST',
    token: standin.token(),
    headers: { 'X-Register': till.token },
    body: JSON.stringify({
      lines: [{ product_id: product, product_name: 'Chambre à air', quantity, unit_ttc_cents: 900, vat_rate: 20 }],
      payments: [{ method: 'cash', amount_cents: cents }],
      idempotency_key: randomUUID(),
    }),
  });
  expect([reply.status, reply.status === 201 ? null : await reply.json()]).toEqual([201, null]);
}

const exportArchive = (start: unknown, end: unknown, token?: string) => call('POST', '/archive/export', { period_start: start, period_end: end }, token);
const page = async (query = '') => (await call('GET', `/archive/exports${query}`))[1] as { rows: Json[]; total: number; page: number; page_size: number };

async function zipOf(id: string) {
  const [status, body] = await call('GET', `/archive/export/${id}/download`);
  expect(status).toBe(200);
  // A signed address: fetched with no session token.
  const file = await fetch(body.url as string);
  expect(file.status).toBe(200);
  return readZip(Buffer.from(await file.arrayBuffer()));
}

const parsed = (entries: ReturnType<typeof readZip>, name: string) => JSON.parse(entries.find((entry) => entry.name === name)!.data.toString('utf8')) as Json[] & Json;
const technicalEvents = (code: string) =>
  (standin.db.prepare('SELECT payload FROM technical_events WHERE event_code = ? ORDER BY sequence_number').all(code) as { payload: string }[]).map((row) => JSON.parse(row.payload) as Json);

beforeAll(async () => {
  standin = await startStandin({ settings: { testRoutes: true }, now: () => clock });
  // Live since before the test's days, so that its closures run by themselves.
  standin.db.prepare("UPDATE establishments SET went_live_at = '2026-01-01T00:00:00Z'").run();
  till = standin.addRegister('Comptoir');
  product = randomUUID();
  standin.db
    .prepare(`INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, created_at, updated_at) VALUES (?, ?, 'consumable', 'Chambre à air', 900, 20, 100, ?, ?)`)
    .run(product, standin.shop.establishmentId, clock.toISOString(), clock.toISOString());
  const opened = await standin.request('/sessions/open', { method: 'POST', body: JSON.stringify({ opening_float_cents: 0 }), token: standin.token(), headers: { 'X-Register': till.token } });
  expect(opened.status).toBe(201);
  await sell('2026-11-02T09:00:00Z', 1);
  await sell('2026-11-02T21:00:00Z', 2);
  clock = new Date('2026-11-02T21:30:00Z');
  expect((await call('POST', '/fiscal-closures/daily/close', {}))[0]).toBe(201);
  await sell('2026-11-02T22:30:00Z', 3); // 23:30 local: the next day's
  await sell('2026-11-03T10:00:00Z', 1);
});
afterAll(() => standin.close());

describe('an archive made on request', () => {
  test('holds the period’s sealed entries and closures with their hashes, and a manifest whose digests match its files', async () => {
    clock = new Date('2026-11-04T09:00:00Z');
    const [status, row] = await exportArchive('2026-11-02', '2026-11-02');
    expect([status, row]).toEqual([201, { id: expect.any(String), first_day: '2026-11-02', last_day: '2026-11-02', status: 'pending', created_at: clock.toISOString(), closure: null }]);
    expect((await call('GET', `/archive/export/${row.id}/download`))[1].message).toMatch(/^ARCHIVE_NOT_READY/);

    clock = new Date(clock.getTime() + 2_000);
    expect((await page()).rows[0]).toMatchObject({ id: row.id, status: 'ready' });
    const entries = await zipOf(row.id as string);
    expect(entries.map((entry) => [entry.name, entry.method])).toEqual([
      ['journal/entries.json', 0],
      ['closures/closures.json', 0],
      ['manifest.json', 0],
    ]);

    const manifest = parsed(entries, 'manifest.json');
    expect(manifest).toMatchObject({ first_day: '2026-11-02', last_day: '2026-11-02', entry_count: 3, closure_count: 1, algorithm: 'sha256' });
    expect(manifest.files).toEqual(
      entries.slice(0, 2).map((entry) => ({ name: entry.name, size: entry.data.length, sha256: createHash('sha256').update(entry.data).digest('hex') })),
    );

    // The drawer's opening and the two sales of the day, not the one after the closing hour or the next day's.
    const sealed = standin.db
      .prepare("SELECT * FROM journal_entries WHERE terminal_id = ? AND occurred_at < '2026-11-02T22:00:00Z' ORDER BY occurred_at")
      .all(till.id) as SealedEntry[];
    const archived = parsed(entries, 'journal/entries.json') as unknown as (Omit<SealedEntry, 'payload'> & { payload: unknown })[];
    expect(archived.map((entry) => [entry.entry_type, entry.entry_hash])).toEqual(sealed.map((entry) => [entry.entry_type, entry.entry_hash]));
    // Each entry, as written, still re-seals to its hash.
    for (const entry of archived) {
      const { entry_hash: hash, ...content } = entry;
      expect(entryHash({ ...content, payload: JSON.stringify(entry.payload) })).toBe(hash);
    }
    const closures = parsed(entries, 'closures/closures.json') as unknown as { payload: Json; entry_hash: string }[];
    expect(closures.map((closure) => [closure.payload.period_type, closure.payload.closure_number])).toEqual([['daily', 1]]);

    expect(technicalEvents('archive_generated').at(-1)).toMatchObject({ archive_id: row.id, entry_count: 3, trigger: 'manual' });
    expect(technicalEvents('archive_downloaded').at(-1)).toEqual({ archive_id: row.id, trigger: 'manual' });
  });

  test.each([
    ['a day after today', '2026-11-04', '2026-11-05'],
    ['the start after the end', '2026-11-03', '2026-11-02'],
    ['a day that does not exist', '2026-02-30', '2026-03-01'],
    ['a missing day', '2026-11-02', null],
  ])('refuses %s', async (_case, start, end) => {
    expect((await exportArchive(start, end))[1].message).toMatch(/^INVALID_PERIOD/);
  });

  test('fails, and says so, when an entry of the period no longer matches its seal', async () => {
    clock = new Date('2026-11-04T10:00:00Z');
    const sale = standin.db.prepare("SELECT id, payload FROM journal_entries WHERE entry_type = 'sale' AND occurred_at LIKE '2026-11-03%'").get() as { id: string; payload: string };
    editBehindTheService(standin.db, ['journal_entries'], () =>
      standin.db.prepare('UPDATE journal_entries SET payload = ? WHERE id = ?').run(sale.payload.replace('"total_ttc_cents":900', '"total_ttc_cents":9'), sale.id),
    );
    try {
      const [status, row] = await exportArchive('2026-11-03', '2026-11-03');
      expect([status, row.status]).toEqual([201, 'failed']);
      expect((await call('GET', `/archive/export/${row.id}/download`))[1].message).toMatch(/^ARCHIVE_FAILED/);
      expect(technicalEvents('archive_failed').at(-1)).toMatchObject({ archive_id: row.id, attempts: 1, error_code: 'JOURNAL_ENTRY_ALTERED' });
    } finally {
      editBehindTheService(standin.db, ['journal_entries'], () => standin.db.prepare('UPDATE journal_entries SET payload = ? WHERE id = ?').run(sale.payload, sale.id));
    }
  });
});

describe('the archives', () => {
  test('a monthly closure archives the days it covers by itself', async () => {
    clock = new Date('2026-12-01T08:00:00Z');
    runDueClosures(standin.app.services);
    const monthly = standin.db.prepare("SELECT closure_number FROM fiscal_closures WHERE period_type = 'monthly'").get() as { closure_number: number };
    const row = (await page()).rows[0]!;
    expect(row).toMatchObject({ first_day: '2026-11-02', last_day: '2026-11-03', status: 'pending', closure: { period_type: 'monthly', closure_number: monthly.closure_number } });
    expect(technicalEvents('archive_generated').at(-1)).toMatchObject({ archive_id: row.id, trigger: 'closure' });

    clock = new Date(clock.getTime() + 2_000);
    const closures = parsed(await zipOf(row.id as string), 'closures/closures.json') as unknown as { payload: Json }[];
    expect(closures.map((closure) => closure.payload.period_type)).toEqual(['daily', 'daily', 'monthly']);
    expect(technicalEvents('archive_downloaded').at(-1)).toEqual({ archive_id: row.id, trigger: 'closure' });
  });

  test('are paged newest first, held or failed for tests, and kept to the shop and to the export right', async () => {
    for (let n = 0; n < 9; n++) {
      clock = new Date(clock.getTime() + 1_000);
      await exportArchive('2026-11-03', '2026-11-03');
    }
    const first = await page();
    expect([first.rows.length, first.total, first.page, first.page_size]).toEqual([10, 12, 1, 10]);
    const second = await page('?page=2&page_size=10');
    expect(second.rows.map((row) => row.last_day)).toEqual(['2026-11-03', '2026-11-02']);
    expect(new Set([...first.rows, ...second.rows].map((row) => row.id)).size).toBe(12);
    expect((await call('GET', '/archive/exports?page=0'))[1].message).toMatch(/^INVALID_PAGE/);

    const newest = first.rows[0]!.id as string;
    expect((await call('POST', `/testing/archive/export/${newest}`, { status: 'pending' }))[1]).toMatchObject({ status: 'pending' });
    clock = new Date(clock.getTime() + 60_000);
    expect((await page()).rows[0]!.status).toBe('pending');
    expect((await call('POST', `/testing/archive/export/${newest}`, { status: 'failed' }))[1]).toMatchObject({ status: 'failed' });

    const viewer = standin.token({ sub: standin.addUser('operator', { can_view_journal: true }) });
    expect((await exportArchive('2026-11-03', '2026-11-03', viewer))[0]).toBe(403);
    expect((await call('GET', '/archive/exports', undefined, viewer))[0]).toBe(403);

    const otherShop = standin.addOwnedShop();
    const elsewhere = standin.token({ establishmentId: otherShop });
    expect((await call('GET', `/archive/export/${second.rows[0]!.id}/download`, undefined, elsewhere))[0]).toBe(404);
    expect((await call('GET', '/archive/exports', undefined, elsewhere))[1]).toMatchObject({ rows: [], total: 0 });
  });

  test('a ready archive goes to the accountant by reference; one not ready does not', async () => {
    const rows = (await page()).rows;
    const ready = rows.find((row) => row.status === 'ready')!;
    const [status, staged] = await call('POST', '/accountant-sends/stage-stored', { source: 'archive', source_id: ready.id });
    expect([status, staged.file_name, staged.compressed]).toEqual([201, `archive-${ready.first_day}-${ready.last_day}.zip`, false]);
    const failed = rows.find((row) => row.status === 'failed')!;
    expect((await call('POST', '/accountant-sends/stage-stored', { source: 'archive', source_id: failed.id }))[1].message).toMatch(/^ACCOUNTANT_SOURCE_NOT_FOUND/);
  });
});

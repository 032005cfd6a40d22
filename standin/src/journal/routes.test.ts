import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { appendEntry, type JournalEntryType, type SealedEntry } from './chain.ts';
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
  // The session itself, whose variance documents the entry's drawer reads.
  expect(entry!.entry_cash_session_id).toBe(((await opened.json()) as { id: string }).id);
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

describe('one entry, a sale\'s entry and the export', () => {
  const shopEntry = (till: string, entryType: JournalEntryType, occurredAt: string, payload: Record<string, unknown>, saleId: string | null = null) =>
    standin.db.transaction(() => appendEntry(standin.db, { establishmentId: standin.shop.establishmentId, terminalId: till, entryType, occurredAt, amountTotalCents: 1200, operatorUserId: null, saleId, payload }))();
  const day = { from: '2025-06-02T00:00:00.000Z', to: '2025-06-02T23:59:59.999Z' };
  const saleId = randomUUID();
  let till: { id: string };
  let sale: SealedEntry;
  let cashIn: SealedEntry;
  beforeAll(() => {
    till = standin.addRegister('Vitrine');
    sale = shopEntry(till.id, 'sale', '2025-06-02T09:00:00.000Z', { receipt_number: 'T-1', lines: [{}], payments: [{ method: 'card', amount_cents: 1200 }] }, saleId);
    cashIn = shopEntry(till.id, 'cash_movement', '2025-06-02T10:00:00.000Z', { direction: 'in', category: 'float', amount_cents: 1200 });
    shopEntry(till.id, 'cash_movement', '2025-06-02T11:00:00.000Z', { direction: 'out', category: 'expense', amount_cents: 300 });
  });

  const read = async (path: string, token = standin.token()) => {
    const reply = await standin.request(path, { token });
    return [reply.status, reply.headers.get('content-type')?.startsWith('text/csv') ? await reply.text() : await reply.json()] as [number, unknown];
  };

  test('an entry reads by its id and a sale\'s entry by the sale; the other shops\' ids are unknown', async () => {
    expect(await read(`/journal/${cashIn.id}`)).toEqual([200, expect.objectContaining({ id: cashIn.id, entry_type: 'cash_in', terminal_label: 'Vitrine' })]);
    expect(await read(`/journal/by-sale/${saleId}`)).toEqual([200, expect.objectContaining({ id: sale.id, sale_id: saleId, sale_receipt_number: 'T-1' })]);
    const otherShop = randomUUID();
    standin.db
      .prepare("INSERT INTO establishments (id, company_id, name, currency, locale, legal_country_code, created_at) SELECT ?, company_id, 'Autre', currency, locale, legal_country_code, created_at FROM establishments WHERE id = ?")
      .run(otherShop, standin.shop.establishmentId);
    const elsewhere = standin.db.transaction(() =>
      appendEntry(standin.db, { establishmentId: otherShop, terminalId: till.id, entryType: 'session_open', occurredAt: day.from, amountTotalCents: 0, operatorUserId: null, payload: {} }),
    )();
    expect(await read(`/journal/${elsewhere.id}`)).toEqual([404, { message: 'ENTRY_NOT_FOUND' }]);
    expect(await read(`/journal/by-sale/${randomUUID()}`)).toEqual([404, { message: 'ENTRY_NOT_FOUND' }]);
  });

  test('the export holds the entries the filter rule keeps, newest first, as the core writes CSV', async () => {
    const [status, text] = await read(`/journal/export.csv?from=${day.from}&to=${day.to}&kinds=cash_movement&terminal_id=${till.id}`);
    expect(status).toBe(200);
    const lines = (text as string).replace(/^\uFEFF/, '').trimEnd().split('\r\n');
    expect(lines[0]).toBe('Date;Caisse;Séquence;Type;Catégorie;Montant;Ticket;Employé;Empreinte');
    expect(lines.slice(1).map((line) => line.split(';')[3])).toEqual(['cash_out', 'cash_in']);
    const [, counter] = await read(`/journal/export.csv?from=${day.from}&to=${day.to}&channel=counter&methods=card&terminal_id=${till.id}`);
    expect((counter as string).trimEnd().split('\r\n').slice(1).map((line) => line.split(';')[6])).toEqual(['T-1']);
  });

  test.each([
    ['an unknown kind', 'kinds=sale,gift', 'INVALID_KIND'],
    ['an unknown method', 'methods=bitcoin', 'INVALID_METHOD'],
    ['an unknown channel', 'channel=web', 'INVALID_CHANNEL'],
    ['an operator that is no id', 'operator_id=1%27%20OR%201', 'INVALID_OPERATOR_ID'],
  ])('the export refuses %s', async (_case, query, code) => {
    expect(await read(`/journal/export.csv?from=${day.from}&to=${day.to}&${query}`)).toEqual([400, { message: code }]);
  });

  test('reading entries needs the journal right, exporting them the export right', async () => {
    const reader = standin.token({ sub: standin.addUser('operator', { can_view_journal: true }) });
    expect((await read(`/journal/${cashIn.id}`, reader))[0]).toBe(200);
    expect((await read(`/journal/export.csv?from=${day.from}&to=${day.to}`, reader))[0]).toBe(403);
    const seller = standin.token({ sub: standin.addUser('operator', { can_sell: true }) });
    expect((await read(`/journal/by-sale/${saleId}`, seller))[0]).toBe(403);
  });
});

import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { appendEntry } from '../journal/chain.ts';
import { editBehindTheService } from '../testing/sealed-rows.ts';
import { startStandin, type RunningStandin, type JsonCall, type Json } from '../testing/fixture.ts';

// A Paris shop closing at 23:00 local (22:00 UTC in December), over three days:
// - 14th, closed as Z1: a bike (shelf "bikes", 20 %) paid by Visa card, then refunded in cash; a
//   repair (service shelf, 20 %) with an article on no shelf (5.5 %) paid in cash; a second-hand
//   sale under margin VAT sealed by another till, without a catalogue article;
// - 15th, closed as Z2: a bike paid by card;
// - 16th, not closed: a scooter paid in cash.
let standin: RunningStandin;
let clock = new Date('2026-12-14T08:00:00Z');
let till: { id: string; token: string };

const call = (path: string, init: JsonCall = {}) => standin.call(path, { register: till.token, ...init });
const codeOf = (reply: Json) => String(reply.message).split(':')[0];

function addArticle(name: string, price: number, vat: number, shelf: string | null) {
  const id = randomUUID();
  const at = clock.toISOString();
  standin.db
    .prepare(`INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, category_code, created_at, updated_at) VALUES (?, ?, 'consumable', ?, ?, ?, 100, ?, ?, ?)`)
    .run(id, standin.shop.establishmentId, name, price, vat, shelf, at, at);
  return id;
}

async function sell(at: string, lines: [string, number, number][], payments: Json[]) {
  clock = new Date(at);
  const [status, sale] = await call('/sales', {
    body: { lines: lines.map(([product_id, unit_ttc_cents, vat_rate]) => ({ product_id, product_name: 'Article', quantity: 1, unit_ttc_cents, vat_rate })), payments, idempotency_key: randomUUID() },
  });
  expect(status, JSON.stringify(sale)).toBe(201);
  return sale.id as string;
}

/** Seals a sale entry as another till would, with figures no article of the catalogue backs. */
function sealSale(at: string, figures: { ttc: number; rate: Json; paid: number; treatment?: string }) {
  clock = new Date(at);
  const payload = {
    total_ht_cents: figures.rate.ht_cents,
    total_vat_cents: figures.rate.vat_cents,
    total_ttc_cents: figures.ttc,
    by_rate: [figures.rate],
    payments: [{ method: 'cash', amount_cents: figures.paid }],
    payments_by_method: [{ method: 'cash', amount_cents: figures.paid }],
    lines: [],
    ...(figures.treatment ? { vat_treatment: figures.treatment } : {}),
  };
  const other = standin.addRegister('Atelier');
  standin.db.transaction(() =>
    appendEntry(standin.db, { establishmentId: standin.shop.establishmentId, terminalId: other.id, entryType: 'sale', occurredAt: at, amountTotalCents: figures.ttc, operatorUserId: null, payload }),
  )();
}

async function closeDay(at: string) {
  clock = new Date(at);
  const [status, closure] = await call('/fiscal-closures/daily/close', { body: {} });
  expect(status, JSON.stringify(closure)).toBe(201);
}

const put = (path: string, body: unknown) => call(path, { method: 'PUT', body });

async function download(path: string, token = standin.token()) {
  const reply = await standin.request(path, { token, headers: { 'X-Register': till.token } });
  return { status: reply.status, headers: reply.headers, bytes: new Uint8Array(await reply.arrayBuffer()) };
}

beforeAll(async () => {
  standin = await startStandin({ now: () => clock });
  standin.db.prepare(`UPDATE establishments SET trades = '["bike"]' WHERE id = ?`).run(standin.shop.establishmentId);
  till = standin.addRegister('Comptoir');
  expect((await call('/sessions/open', { body: { opening_float_cents: 5000 } }))[0]).toBe(201);
  const bike = addArticle('Vélo', 1200, 20, 'bikes');
  const repair = addArticle('Réparation', 600, 20, 'repair_labour');
  const loose = addArticle('Barre', 211, 5.5, null);
  const scooter = addArticle('Trottinette', 500, 20, 'bikes');

  const bikeSale = await sell('2026-12-14T09:00:00Z', [[bike, 1200, 20]], [{ method: 'card', payment_scheme: 'visa', amount_cents: 1200 }]);
  await sell('2026-12-14T10:00:00Z', [[repair, 600, 20], [loose, 211, 5.5]], [{ method: 'cash', amount_cents: 811 }]);
  clock = new Date('2026-12-14T11:00:00Z');
  const entry = standin.db.prepare('SELECT journal_entry_id AS id FROM sales WHERE id = ?').get(bikeSale) as { id: string };
  const line = standin.db.prepare('SELECT id FROM sale_lines WHERE sale_id = ?').get(bikeSale) as { id: string };
  const [refunded, refund] = await call(`/sale/${entry.id}/refund`, { body: { lines: [{ sale_line_id: line.id, quantity: 1 }], mode: 'cash_back', idempotency_key: randomUUID() } });
  expect(refunded, JSON.stringify(refund)).toBe(201);
  sealSale('2026-12-14T12:00:00Z', { ttc: 1000, rate: { vat_rate: 20, vat_scheme: 'margin', ht_cents: 900, vat_cents: 100, ttc_cents: 1000 }, paid: 1000 });
  await closeDay('2026-12-14T21:30:00Z');

  await sell('2026-12-15T09:00:00Z', [[bike, 1200, 20]], [{ method: 'card', amount_cents: 1200 }]);
  await closeDay('2026-12-15T21:30:00Z');

  await sell('2026-12-16T09:00:00Z', [[scooter, 500, 20]], [{ method: 'cash', amount_cents: 500 }]);
  expect((await put('/accounting/mapping', { journal_code: 'VT', journal_label: 'Journal des ventes', default_revenue_account: '7071' }))[0]).toBe(200);
});
afterAll(() => standin.close());

describe('the ventilation of sealed days', () => {
  test('splits the closed days by account, rate and treatment, and reconciles them with their closures', async () => {
    const [status, ventilation] = await call('/accounting/ventilation?from_day=2026-12-01&to_day=2026-12-31');
    expect(status).toBe(200);
    expect(ventilation).toEqual({
      from_day: '2026-12-01',
      to_day: '2026-12-31',
      rows: [
        { account: '706', vat_rate: 20, vat_treatment: null, ttc_cents: 600 },
        // The bike sold and refunded on the 14th, and the one of the 15th.
        { account: '707', vat_rate: 20, vat_treatment: null, ttc_cents: 1200 },
        { account: '7071', vat_rate: 20, vat_treatment: null, vat_scheme: 'margin', ttc_cents: 1000 },
        { account: '7071', vat_rate: 5.5, vat_treatment: null, ttc_cents: 211 },
      ],
      revenue_ttc_cents: 3011,
      refunds_ttc_cents: 1200,
      unclassified: { ttc_cents: 1211 },
      reconciliation: {
        status: 'warning',
        diff_cents: 0,
        closure_count: 2,
        first_closure_number: 1,
        last_closure_number: 2,
        unsealed: { since_day: '2026-12-16', net_ttc_cents: 500 },
        defects: [],
      },
    });
  });

  test('covers only the closures of the period, and leaves out takings of later days', async () => {
    const [, ventilation] = await call('/accounting/ventilation?from_day=2026-12-15&to_day=2026-12-15');
    expect(ventilation).toMatchObject({ revenue_ttc_cents: 1200, refunds_ttc_cents: 0, unclassified: { ttc_cents: 0 } });
    expect(ventilation.reconciliation).toMatchObject({ status: 'ok', closure_count: 1, first_closure_number: 2, last_closure_number: 2, unsealed: null });
    expect((await call('/accounting/ventilation?from_day=2026-11-01&to_day=2026-11-30'))[1]).toMatchObject({ rows: [], revenue_ttc_cents: 0, reconciliation: null });
  });

  test('writes the summary file in the shop’s number format', async () => {
    const file = await download('/accounting/ventilation.csv?from_day=2026-12-01&to_day=2026-12-31');
    expect(file.status).toBe(200);
    expect(file.headers.get('content-disposition')).toBe('attachment; filename="ventilation-comptable_2026-12-01_2026-12-31.csv"');
    const lines = new TextDecoder('utf-8', { ignoreBOM: true }).decode(file.bytes).split('\r\n');
    expect(lines[0]).toBe('\uFEFFCompte;Taux de TVA (%);Régime;Traitement;Montant TTC');
    expect(lines).toContain('7071;5,5;Normal;;2,11');
    expect(lines).toContain('Total;;;;30,11');
  });

  test.each([
    ['a missing day', 'from_day=2026-12-01'],
    ['an impossible day', 'from_day=2026-02-30&to_day=2026-03-01'],
    ['a period ending before it starts', 'from_day=2026-12-15&to_day=2026-12-14'],
  ])('refuses %s', async (_case, query) => {
    const [status, reply] = await call(`/accounting/ventilation?${query}`);
    expect([status, codeOf(reply)]).toEqual([400, 'INVALID_PERIOD']);
  });
});

describe('the accounting export', () => {
  const december = 'from_day=2026-12-01&to_day=2026-12-31';

  test('lists the formats of the core’s table', async () => {
    const [status, formats] = await call('/accounting/export/formats');
    expect(status).toBe(200);
    expect(formats.filter((format: Json) => format.available).map((format: Json) => format.id)).toEqual(['csv', 'fec', 'ebp', 'cegid_loop']);
    expect(formats.find((format: Json) => format.id === 'fec')).toEqual({ id: 'fec', label: 'FEC (art. A47 A-1 du LPF)', available: true });
  });

  test('names the rates without an account, then writes balanced entries once they have one', async () => {
    // Cash keeps its suggested account; the card gets the shop's own.
    expect((await put('/accounting/mapping/settlement', { rows: [{ key: 'card', account: '5115', label: 'Cartes' }] }))[0]).toBe(200);
    let [status, reply] = await call(`/accounting/export?${december}&format=fec`);
    expect([status, codeOf(reply), reply.missing]).toEqual([409, 'ACCOUNTING_MAPPING_MISSING', ['20', '20:margin', '5.5']]);
    expect((await put('/accounting/mapping/vat', { rows: [{ key: '20', account: '445712' }, { key: '5.5', account: '445711' }] }))[0]).toBe(200);
    [status, reply] = await call(`/accounting/export?${december}&format=fec`);
    expect([status, reply.missing]).toEqual([409, ['20:margin']]);
    expect((await put('/accounting/mapping/vat', { rows: [{ key: '20', account: '445712' }, { key: '5.5', account: '445711' }, { key: '20:margin', account: '445713' }] }))[0]).toBe(200);

    const file = await download(`/accounting/export?${december}&format=fec`);
    expect(file.status).toBe(200);
    expect(file.headers.get('content-type')).toBe('text/plain;charset=utf-8');
    expect(file.headers.get('content-disposition')).toBe('attachment; filename="export-comptable_fec_2026-12-01_2026-12-31.txt"');
    const rows = new TextDecoder().decode(file.bytes).split('\r\n').filter(Boolean).map((row) => row.split('\t'));
    // Account, debit, credit of each line; sales on credit, the refund and the settlements on debit.
    const day = (number: string) => rows.filter((row) => row[2] === number).map((row) => [row[4], row[11], row[12]]);
    expect(day('1')).toEqual([
      ['5115', '12,00', ''],
      ['531', '6,11', ''],
      ['707', '', '10,00'],
      ['706', '', '5,00'],
      ['7071', '', '11,00'],
      ['707', '10,00', ''],
      ['445712', '', '3,00'],
      ['445711', '', '0,11'],
      ['445713', '', '1,00'],
      ['445712', '2,00', ''],
    ]);
    expect(day('2')).toEqual([
      ['5115', '12,00', ''],
      ['707', '', '10,00'],
      ['445712', '', '2,00'],
    ]);
    const first = rows.find((row) => row[2] === '1')!;
    expect(first.slice(0, 4)).toEqual(['VT', 'Journal des ventes', '1', '20261214']);
    expect([first[5], first[8], first[9], first[10], first[15]]).toEqual(['Cartes', 'Z1', '20261214', 'Ventes du 14/12/2026 - Z n°1', '20261214']);
    expect(rows.find((row) => row[4] === '531')![5]).toBe('Espèces');
    // Every line of every entry balances its own entry.
    for (const number of ['1', '2']) {
      const cents = (cell: string) => (cell === '' ? 0 : Number(cell.replace(',', '')));
      const lines = rows.filter((row) => row[2] === number);
      expect(lines.reduce((sum, row) => sum + cents(row[11]!), 0)).toBe(lines.reduce((sum, row) => sum + cents(row[12]!), 0));
    }
  });

  test('writes the other layouts from the same entries, and logs each export', async () => {
    const ebp = await download(`/accounting/export?${december}&format=ebp`);
    expect([ebp.status, ebp.headers.get('content-type')]).toEqual([200, 'text/csv;charset=windows-1252']);
    // "n°" in Windows-1252: one byte for the degree-like sign.
    expect(new TextDecoder('windows-1252').decode(ebp.bytes).split('\r\n')[1]).toBe('VT;14/12/2026;5115;Ventes du 14/12/2026 - Z n°1;12,00;;Z1');
    expect([...ebp.bytes]).toContain(0xb0);
    const csv = await download(`/accounting/export?${december}&format=csv`);
    expect(new TextDecoder().decode(csv.bytes).split('\r\n')[1]).toBe('VT;2026-12-14;1;5115;Cartes;Z1;Ventes du 14/12/2026 - Z n°1;12,00;;EUR');
    const events = standin.db
      .prepare("SELECT json_extract(payload, '$.format') AS format, json_extract(payload, '$.from') AS from_day FROM technical_events WHERE event_code = 'export_generated' ORDER BY rowid")
      .all() as { format: string; from_day: string }[];
    expect(events.map((event) => event.format)).toEqual(expect.arrayContaining(['accounting_fec', 'accounting_ebp', 'accounting_csv']));
    expect(events.every((event) => event.from_day === '2026-12-01')).toBe(true);
  });

  test.each([
    ['a period without a closed day', 'from_day=2026-12-16&to_day=2026-12-31&format=fec', 409, 'NOTHING_TO_EXPORT'],
    ['a format that is not available yet', `${december}&format=quickbooks`, 400, 'ACCOUNTING_FORMAT_UNAVAILABLE'],
    ['an unknown format', `${december}&format=xls`, 400, 'INVALID_ACCOUNTING_FORMAT'],
  ])('refuses %s', async (_case, query, status, code) => {
    const [replied, reply] = await call(`/accounting/export?${query}`);
    expect([replied, codeOf(reply)]).toEqual([status, code]);
  });

  test('is for holders of the journal export right', async () => {
    const viewer = standin.token({ sub: standin.addUser('operator', { can_view_journal: true }) });
    const exporter = standin.token({ sub: standin.addUser('operator', { can_export_journal: true }) });
    for (const path of [`/accounting/export?${december}&format=fec`, `/accounting/ventilation?${december}`, '/accounting/export/formats']) {
      expect((await call(path, { token: viewer }))[0]).toBe(403);
    }
    expect((await download(`/accounting/export?${december}&format=fec`, exporter)).status).toBe(200);
  });
});

describe('the self-checks', () => {
  const rate = { vat_rate: 20, ht_cents: 750, vat_cents: 150, ttc_cents: 900 };

  test('refuses a day whose rates do not add up to what its closure sealed', async () => {
    sealSale('2026-12-17T09:00:00Z', { ttc: 1000, rate, paid: 900 });
    await closeDay('2026-12-17T21:30:00Z');
    const [, ventilation] = await call('/accounting/ventilation?from_day=2026-12-17&to_day=2026-12-17');
    expect(ventilation.reconciliation).toMatchObject({ status: 'refused', diff_cents: -100, defects: [{ code: 'ACCOUNTING_EXPORT_Z_MISMATCH', severity: 'error', report: true }] });
    const [status, reply] = await call('/accounting/export?from_day=2026-12-17&to_day=2026-12-17&format=csv');
    expect([status, codeOf(reply)]).toEqual([409, 'ACCOUNTING_EXPORT_Z_MISMATCH']);
  });

  test('refuses a day whose settlements do not balance its sales', async () => {
    sealSale('2026-12-18T09:00:00Z', { ttc: 900, rate, paid: 1000 });
    await closeDay('2026-12-18T21:30:00Z');
    const [status, reply] = await call('/accounting/export?from_day=2026-12-18&to_day=2026-12-18&format=fec');
    expect([status, codeOf(reply)]).toEqual([409, 'ACCOUNTING_EXPORT_IMBALANCED']);
  });

  test('counts no day whose entries were altered behind the service', async () => {
    const row = standin.db.prepare("SELECT id, payload FROM journal_entries WHERE entry_type = 'sale' AND occurred_at = '2026-12-15T09:00:00.000Z'").get() as { id: string; payload: string };
    const edit = (payload: string) => editBehindTheService(standin.db, ['journal_entries'], () => standin.db.prepare('UPDATE journal_entries SET payload = ? WHERE id = ?').run(payload, row.id));
    edit(row.payload.replace('"total_ttc_cents":1200', '"total_ttc_cents":120'));
    try {
      const [, ventilation] = await call('/accounting/ventilation?from_day=2026-12-15&to_day=2026-12-15');
      expect(ventilation).toMatchObject({ rows: [], revenue_ttc_cents: 0 });
      expect(ventilation.reconciliation).toMatchObject({ status: 'refused', closure_count: 0, defects: [{ code: 'JOURNAL_ENTRY_ALTERED', severity: 'error', report: true, closure_number: 2 }] });
      const [status, reply] = await call('/accounting/export?from_day=2026-12-15&to_day=2026-12-15&format=fec');
      expect([status, codeOf(reply)]).toEqual([409, 'JOURNAL_ENTRY_ALTERED']);
    } finally {
      edit(row.payload);
    }
  });
});

describe('an exempt sale', () => {
  test('is booked on its shelves until the shop gives its exemption an account', async () => {
    sealSale('2026-12-19T09:00:00Z', { ttc: 1000, rate: { vat_rate: 20, ht_cents: 1000, vat_cents: 0, ttc_cents: 1000 }, paid: 1000, treatment: 'export' });
    await closeDay('2026-12-19T21:30:00Z');
    const day = 'from_day=2026-12-19&to_day=2026-12-19';
    expect((await call('/accounting/mapping'))[1].exempt_revenue).toEqual([{ key: 'export:20', vat_treatment: 'export', rate: 20, account: null, label: '', default_account: null, needs_review: true }]);
    expect((await call(`/accounting/ventilation?${day}`))[1]).toMatchObject({
      rows: [{ account: '7071', vat_rate: 20, vat_treatment: 'export', ttc_cents: 1000 }],
      unclassified: { ttc_cents: 1000 },
    });

    const [, chart] = await put('/accounting/mapping/exempt_revenue', { rows: [{ key: 'export:20', account: '7077' }] });
    expect(chart.exempt_revenue[0]).toMatchObject({ account: '7077', needs_review: false });
    expect((await call(`/accounting/ventilation?${day}`))[1]).toMatchObject({
      rows: [{ account: '7077', vat_rate: 20, vat_treatment: 'export', ttc_cents: 1000 }],
      unclassified: { ttc_cents: 0 },
      reconciliation: { status: 'ok' },
    });
    // No VAT was collected, so the rate needs no account and the file has no VAT line.
    const file = await download(`/accounting/export?${day}&format=cegid_loop`);
    expect(file.status).toBe(200);
    expect(new TextDecoder('windows-1252').decode(file.bytes).split('\r\n').slice(1, -1)).toEqual([
      'VT;19/12/2026;531;Espèces;D;10,00;Z5;Ventes du 19/12/2026 - Z n°5',
      'VT;19/12/2026;7077;Ventes;C;10,00;Z5;Ventes du 19/12/2026 - Z n°5',
    ]);
  });
});

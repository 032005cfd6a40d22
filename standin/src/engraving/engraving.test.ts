import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { latestCalendarDay } from '@tarvo/caisse-core';
import { MARKING_FILE_HEADER } from './marking-file.ts';
import { startStandin, type RunningStandin, type Json } from '../testing/fixture.ts';
import { editBehindTheService } from '../testing/sealed-rows.ts';

const now = new Date();
let standin: RunningStandin;
beforeAll(async () => {
  standin = await startStandin();
});
afterAll(() => standin.close());

const call = (method: string, path: string, body?: unknown, { till, token }: { till?: { token: string }; token?: string } = {}) =>
  standin.call(path, { method, body, token, register: till?.token });

const shop = () => standin.shop.establishmentId;

function addBike(name: string) {
  const id = randomUUID();
  const at = new Date().toISOString();
  standin.db
    .prepare(`INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, for_sale, tracks_units, created_at, updated_at) VALUES (?, ?, 'consumable', ?, 90000, 20, NULL, 1, 1, ?, ?)`)
    .run(id, shop(), name, at, at);
  return id;
}

/** A unit on the shelf, marked when a marking number is given. */
function addUnit(productId: string, serial: string, fnuci: string | null, origin: string | null = 'applied') {
  const id = randomUUID();
  standin.db.prepare("INSERT INTO tracked_items (id, establishment_id, product_id, serial_number, state, created_at) VALUES (?, ?, ?, ?, 'in_stock', ?)").run(id, shop(), productId, serial, new Date().toISOString());
  if (fnuci) standin.db.prepare('INSERT INTO unit_markings (tracked_item_id, establishment_id, fnuci, marking_origin) VALUES (?, ?, ?, ?)').run(id, shop(), fnuci, origin);
  return id;
}

let till: { id: string; token: string };
beforeAll(async () => {
  till = standin.addRegister('Caisse marquages');
  expect((await call('POST', '/sessions/open', { opening_float_cents: 0 }, { till }))[0]).toBe(201);
});

async function addCustomer(fields: Json) {
  const [status, made] = await call('POST', '/customers', fields);
  expect([status, made.message]).toEqual([201, undefined]);
  return made.id as string;
}

const fullAddress = { address_line1: '4 rue Mercière', postal_code: '69002', city: 'Lyon', country: 'France' };

async function sellUnit(product: string, unit: string, customerId: string | null) {
  const [status, sale] = await call(
    'POST',
    '/sales',
    {
      lines: [{ product_id: product, product_name: 'Vélo', quantity: 1, unit_ttc_cents: 90000, vat_rate: 20, tracked_item_ids: [unit] }],
      payments: [{ method: 'card', amount_cents: 90000 }],
      ...(customerId ? { customer_id: customerId } : {}),
      idempotency_key: randomUUID(),
    },
    { till },
  );
  expect(status).toBe(201);
  const [, record] = await call('GET', `/sales/${sale.id}`);
  return { saleId: sale.id as string, receipt: sale.receipt_number as string, unitId: record.lines[0].units[0].id as string };
}

const toDeclare = async () => (await call('GET', '/engraving/to-declare'))[1].rows as Json[];
const rowOf = async (unitId: string, event: string) => (await toDeclare()).find((row) => row.sale_line_unit_id === unitId && row.event === event);
const declare = (scope: unknown, extra: Json = {}) => call('POST', '/engraving/declarations', { scope, declared_on: now.toISOString().slice(0, 10), note: null, ...extra });

describe('marking rows', () => {
  test('a sale of a marked unit assigns its marking to the customer, with what the record lacks', async () => {
    const bike = addBike('Vélo route');
    const complete = await addCustomer({ first_name: 'Inès', last_name: 'Roux', billing_address: fullAddress });
    const partial = await addCustomer({ first_name: 'Paul' });
    const company = await addCustomer({ customer_type: 'company', company_name: 'Coursiers SARL', billing_address: fullAddress });
    const sold = await Promise.all(
      [
        [addUnit(bike, 'SN-A1', 'FC1234567A'), complete],
        [addUnit(bike, 'SN-A2', 'FC1234567B', 'preexisting'), partial],
        [addUnit(bike, 'SN-A3', 'FC1234567C', null), null],
        [addUnit(bike, 'SN-A4', 'FC1234567D', 'transfer'), company],
      ].map(([unit, customer]) => sellUnit(bike, unit!, customer ?? null)),
    );
    const unmarked = await sellUnit(bike, addUnit(bike, 'SN-A5', null), complete);
    const rows = await toDeclare();
    expect(rows.find((row) => row.sale_line_unit_id === unmarked.unitId)).toBeUndefined();
    expect(rows.find((row) => row.sale_line_unit_id === sold[0]!.unitId)).toEqual({
      sale_line_unit_id: sold[0]!.unitId, event: 'assignment', fnuci: 'FC1234567A', product_name: 'Vélo route', variant_label: null, serial_number: 'SN-A1',
      marking_origin: 'applied', sold_at: expect.any(String), assigned_at: expect.any(String), receipt_number: sold[0]!.receipt, customer_id: complete,
      owner_name: 'Inès Roux', owner_changed: false, gaps: [],
    });
    const facts = (index: number) => {
      const row = rows.find((candidate) => candidate.sale_line_unit_id === sold[index]!.unitId)!;
      return [row.marking_origin, row.owner_name, row.gaps];
    };
    expect([facts(1), facts(2), facts(3)]).toEqual([
      ['preexisting', 'Paul', ['last_name', 'address']],
      [null, null, ['customer']],
      ['transfer', 'Coursiers SARL', []],
    ]);
    expect((await call('GET', '/engraving/to-declare/count'))[1].count).toBe(rows.length);
  });

  test('a unit correction releases the marking of the unit swapped out and assigns the new one', async () => {
    const bike = addBike('Vélo ville');
    const { saleId, unitId } = await sellUnit(bike, addUnit(bike, 'SN-B1', 'FC2000000001'), null);
    const spare = addUnit(bike, 'SN-B2', 'FC2000000002');
    expect((await call('POST', `/sales/${saleId}/units`, { corrections: [{ sale_line_unit_id: unitId, tracked_item_id: spare }] }, { till }))[0]).toBe(200);
    expect(await rowOf(unitId, 'release')).toMatchObject({ fnuci: 'FC2000000001', serial_number: 'SN-B1', release_reason: 'correction', released_at: expect.any(String) });
    expect(await rowOf(unitId, 'assignment')).toMatchObject({ fnuci: 'FC2000000002', serial_number: 'SN-B2' });
  });

  test('a restocked unit and a marked trade-in are releases', async () => {
    const bike = addBike('Vélo enfant');
    const { unitId } = await sellUnit(bike, addUnit(bike, 'SN-C1', 'FC3000000001'), null);
    // The refund's own bookkeeping of the unit it took back and put on the shelf.
    standin.db.prepare('INSERT INTO refund_units (refund_entry_id, sale_line_unit_id, restocked_at) VALUES (?, ?, ?)').run(randomUUID(), unitId, new Date().toISOString());
    expect(await rowOf(unitId, 'release')).toMatchObject({ fnuci: 'FC3000000001', release_reason: 'restock' });

    const [, article] = await call('POST', '/trade-ins/article', { kind: 'bike', brand: 'Lapierre', model: 'Sensium 300' });
    const seller = { seller_kind: 'private', full_name: 'Camille Martin', address_line: '3 rue des Lilas', postal_code: '69003', city: 'Lyon', country_code: 'FR', id_document_kind: 'national_id', id_document_number: 'X4RTBPFW4', id_document_issued_on: '2019-05-02' };
    const accessory = addBike('Antivol');
    standin.db.prepare('UPDATE products SET tracks_units = 0, stock_qty = 5 WHERE id = ?').run(accessory);
    const [status] = await call(
      'POST',
      '/sales',
      {
        lines: [{ product_id: accessory, product_name: 'Antivol', quantity: 1, unit_ttc_cents: 90000, vat_rate: 20 }],
        trade_ins: [{ product_id: article.product_id, condition: 'used', value_cents: 12_000, resale_price_cents: 25_000, kind: 'bike', brand: 'Lapierre', model: 'Sensium 300', fnuci_number: 'FC4000000001' }],
        trade_in_seller: seller,
        payments: [{ method: 'trade_in', amount_cents: 12_000 }, { method: 'card', amount_cents: 78_000 }],
        idempotency_key: randomUUID(),
      },
      { till },
    );
    expect(status).toBe(201);
    expect((await toDeclare()).find((row) => row.fnuci === 'FC4000000001')).toMatchObject({ event: 'release', release_reason: 'trade_in', product_name: expect.any(String) });
  });
});

describe('declarations', () => {
  test('declare the rows still to declare and count the others as skipped; an owner change brings a row back', async () => {
    const bike = addBike('Vélo cargo');
    const first = await addCustomer({ first_name: 'Zoé', last_name: 'Blanc', billing_address: fullAddress });
    const a = await sellUnit(bike, addUnit(bike, 'SN-D1', 'FC5000000001'), first);
    const b = await sellUnit(bike, addUnit(bike, 'SN-D2', 'FC5000000002'), null);
    const items = [
      { sale_line_unit_id: a.unitId, event: 'assignment', customer_id: first },
      { sale_line_unit_id: b.unitId, event: 'assignment', customer_id: null },
    ];
    expect(await declare(items, { note: '  dépôt de décembre  ' })).toEqual([200, { declared: 2, skipped: 0 }]);
    expect(await declare(items)).toEqual([200, { declared: 0, skipped: 2 }]);
    // Shown with another owner than the one it has now: not declared blind.
    const stale = [{ sale_line_unit_id: a.unitId, event: 'assignment', customer_id: null }];
    expect(await declare(stale)).toEqual([200, { declared: 0, skipped: 1 }]);

    const [, declared] = await call('GET', '/engraving/declared?limit=1');
    expect(declared.rows.map((row: Json) => [row.fnuci, row.declared_on, row.note, row.author_name])).toEqual([[expect.stringMatching(/^FC500000000[12]$/), now.toISOString().slice(0, 10), 'dépôt de décembre', expect.any(String)]]);
    expect(declared.has_more).toBe(true);

    const second = await addCustomer({ first_name: 'Jean', last_name: 'Noir', billing_address: fullAddress });
    standin.db.prepare('UPDATE sales SET customer_id = ? WHERE id = ?').run(second, a.saleId);
    expect(await rowOf(a.unitId, 'assignment')).toMatchObject({ customer_id: second, owner_changed: true });
  });

  test('bulk declares the unspecified markings sold before the day, which is at most the UTC date 14 hours from now', async () => {
    const bike = addBike('Vélo ancien');
    const old = await sellUnit(bike, addUnit(bike, 'SN-E1', 'FC6000000001', null), null);
    const known = await sellUnit(bike, addUnit(bike, 'SN-E2', 'FC6000000002', 'applied'), null);
    // Sold two days ago: before the latest day allowed at whatever hour the test runs.
    editBehindTheService(standin.db, ['sales'], () =>
      standin.db.prepare('UPDATE sales SET created_at = ? WHERE id IN (?, ?)').run(new Date(Date.now() - 2 * 86_400_000).toISOString(), old.saleId, known.saleId),
    );
    const latest = latestCalendarDay(new Date());
    const after = new Date(Date.parse(`${latest}T00:00:00Z`) + 86_400_000).toISOString().slice(0, 10);
    expect(await declare({ pending_before: after })).toEqual([400, expect.objectContaining({ message: 'INVALID_MARKING_SELECTION: pending_before' })]);
    const [status, outcome] = await declare({ pending_before: latest });
    expect([status, outcome.skipped]).toEqual([200, 0]);
    expect(outcome.declared).toBeGreaterThanOrEqual(1);
    expect(await rowOf(old.unitId, 'assignment')).toBeUndefined();
    expect(await rowOf(known.unitId, 'assignment')).toBeDefined();
  });

  test.each([
    ['a deposit after today', { declared_on: '2999-01-01' }, 422, 'MARKING_DECLARATION_IN_FUTURE'],
    ['a deposit day that is no day', { declared_on: '2026-02-30' }, 400, 'INVALID_MARKING_DECLARATION: declared_on'],
    ['a note over 500 characters', { note: 'x'.repeat(501) }, 400, 'INVALID_MARKING_DECLARATION: note'],
    ['an empty selection', { scope: [] }, 400, 'INVALID_MARKING_SELECTION: scope'],
    ['over 500 items', { scope: Array.from({ length: 501 }, (_, index) => ({ sale_line_unit_id: `u${index}`, event: 'release' })) }, 400, 'INVALID_MARKING_SELECTION: scope'],
    ['an assignment without its owner', { scope: [{ sale_line_unit_id: 'u', event: 'assignment' }] }, 400, 'INVALID_MARKING_SELECTION: scope'],
    ['a unit of no row of the shop', { scope: [{ sale_line_unit_id: 'elsewhere', event: 'release' }] }, 404, 'INVALID_MARKING_SELECTION: elsewhere'],
  ])('refuses %s', async (_case, change, status, message) => {
    const [answer, body] = await call('POST', '/engraving/declarations', { scope: [{ sale_line_unit_id: 'u', event: 'release' }], declared_on: '2020-01-01', note: null, ...change });
    expect([answer, body.message]).toEqual([status, message]);
  });

  test('journal exporters only', async () => {
    const seller = standin.token({ sub: standin.addUser('operator', { can_sell: true }) });
    expect((await call('GET', '/engraving/to-declare', undefined, { token: seller }))[0]).toBe(403);
    const exporter = standin.token({ sub: standin.addUser('operator', { can_export_journal: true }) });
    expect((await call('GET', '/engraving/to-declare/count', undefined, { token: exporter }))[0]).toBe(200);
  });
});

describe('marking files', () => {
  const fileAt = async (url: string) => {
    const reply = await fetch(url);
    expect(reply.headers.get('content-type')).toContain('text/csv');
    return (await reply.text()).replace(/^\uFEFF/, '').trim().split('\r\n').map((line) => line.split(';'));
  };

  test('the selection and the period come as CSV files by signed address, owner spelled out', async () => {
    const bike = addBike('Vélo pliant');
    const owner = await addCustomer({ first_name: 'Léon', last_name: 'Gris', billing_address: fullAddress });
    const { unitId } = await sellUnit(bike, addUnit(bike, 'SN-F1', 'FC7000000001'), owner);
    const [status, selection] = await call('POST', '/engraving/to-declare/export', { items: [{ sale_line_unit_id: unitId, event: 'assignment', customer_id: owner }] });
    expect(status).toBe(200);
    const [header, line, ...rest] = await fileAt(selection.url);
    expect(header).toEqual(MARKING_FILE_HEADER);
    expect(rest).toEqual([]);
    const cell = (name: string) => line![MARKING_FILE_HEADER.indexOf(name)];
    expect([cell('Numéro de marquage'), cell('Opération'), cell('Article'), cell('Nom'), cell('Prénom'), cell('Adresse'), cell('Code postal'), cell('Ville')]).toEqual([
      'FC7000000001', 'assignment', 'Vélo pliant', 'Gris', 'Léon', '4 rue Mercière', '69002', 'Lyon',
    ]);

    const from = new Date(Date.now() - 60_000).toISOString();
    const to = new Date(Date.now() + 60_000).toISOString();
    const [, period] = await call('GET', `/engraving/export?from=${encodeURIComponent(from)}&to=${encodeURIComponent(to)}`);
    expect((await fileAt(period.url)).some((row) => row[0] === 'FC7000000001')).toBe(true);
    const [, none] = await call('GET', '/engraving/export?from=2001-01-01T00:00:00Z&to=2001-01-01T23:59:59.999Z');
    expect(await fileAt(none.url)).toEqual([MARKING_FILE_HEADER]);
    expect((await call('GET', `/engraving/export?from=${encodeURIComponent(to)}&to=${encodeURIComponent(from)}`))[0]).toBe(400);
  });
});

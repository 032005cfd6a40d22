import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { seedDemo } from '../seed.ts';
import { startStandin, TEST_HASH_COST, type RunningStandin, type JsonCall, type Json } from '../testing/fixture.ts';
import { chartOf } from './chart.ts';

let standin: RunningStandin;

const call = (path: string, init?: JsonCall) => standin.call(path, init);
const codeOf = (reply: Json) => String(reply.message).split(':')[0];

beforeAll(async () => {
  standin = await startStandin();
  const shop = standin.shop.establishmentId;
  standin.db.prepare(`UPDATE establishments SET trades = '["bike"]' WHERE id = ?`).run(shop);
  const at = new Date().toISOString();
  const product = randomUUID();
  standin.db
    .prepare(`INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, category_code, created_at, updated_at) VALUES (?, ?, 'consumable', 'Vélo', 1200, 20, 10, 'bikes', ?, ?)`)
    .run(product, shop, at, at);
  const till = standin.addRegister('Comptoir');
  expect((await call('/sessions/open', { body: { opening_float_cents: 0 }, register: till.token }))[0]).toBe(201);
  const sale = await call('/sales', {
    register: till.token,
    body: {
      lines: [{ product_id: product, product_name: 'Vélo', quantity: 1, unit_ttc_cents: 1200, vat_rate: 20 }],
      payments: [{ method: 'cash', amount_cents: 200 }, { method: 'card', payment_scheme: 'visa', amount_cents: 1000 }],
      idempotency_key: randomUUID(),
    },
  });
  expect(sale[0], JSON.stringify(sale[1])).toBe(201);
});
afterAll(() => standin.close());

describe('the chart of accounts', () => {
  test('lists the shelves with their suggested accounts, and the methods, schemes and rates in use', async () => {
    const [status, chart] = await call('/accounting/mapping');
    expect(status).toBe(200);
    expect(chart.settings).toEqual({ journal_code: 'VE', journal_label: 'Ventes', default_revenue_account: '707' });
    const suggested = Object.fromEntries(chart.category.map((row: Json) => [row.key, row.default_account]));
    expect(suggested).toMatchObject({ bikes: '707', repair_labour: '706', rental: '7083', stored_value: '4191' });
    expect(chart.category.find((row: Json) => row.key === 'bikes')).toMatchObject({ account: null, label: expect.any(String) });
    expect(chart.settlement).toEqual([
      { key: 'card', default_account: '512', account: null, label: 'Carte bancaire' },
      { key: 'card:visa', default_account: '512', account: null, label: 'Carte bancaire visa' },
      { key: 'cash', default_account: '531', account: null, label: 'Espèces' },
    ]);
    expect(chart.vat.map((row: Json) => row.key)).toContain('20');
    // VAT is booked only on accounts the shop gives: no rate suggests one.
    expect(chart.vat.every((row: Json) => row.default_account === null)).toBe(true);
    expect(chart.exempt_revenue).toEqual([]);
  });

  test('keeps what a section saves, trimmed, and sends unsent rows back to their suggestion', async () => {
    let [status, chart] = await call('/accounting/mapping/category', { method: 'PUT', body: { rows: [{ key: 'bikes', account: ' 707100 ', label: 'Vélos' }] } });
    expect(status).toBe(200);
    expect(chart.category.find((row: Json) => row.key === 'bikes')).toMatchObject({ account: '707100', label: 'Vélos', default_account: '707' });
    [status, chart] = await call('/accounting/mapping/settlement', { method: 'PUT', body: { rows: [{ key: 'card:visa', account: '5112' }, { key: 'cash', account: '530' }] } });
    expect(chart.settlement.filter((row: Json) => row.account).map((row: Json) => `${row.key}=${row.account}`)).toEqual(['card:visa=5112', 'cash=530']);
    [status, chart] = await call('/accounting/mapping/category', { method: 'PUT', body: { rows: [] } });
    expect(chart.category.find((row: Json) => row.key === 'bikes').account).toBeNull();
  });

  test.each([
    ['an account with a blank', 'vat', { rows: [{ key: '20', account: '445 71' }] }, 400, 'INVALID_ACCOUNTING_ACCOUNT'],
    ['an empty account', 'vat', { rows: [{ key: '20', account: '  ' }] }, 400, 'INVALID_ACCOUNTING_ACCOUNT'],
    ['an account over 32 characters', 'vat', { rows: [{ key: '20', account: '4'.repeat(33) }] }, 400, 'INVALID_ACCOUNTING_ACCOUNT'],
    ['a rate the shop never used', 'vat', { rows: [{ key: '7', account: '44571' }] }, 400, 'UNKNOWN_ACCOUNTING_KEY'],
    ['a shelf of no trade of the shop', 'category', { rows: [{ key: 'no_such_shelf', account: '707' }] }, 400, 'UNKNOWN_ACCOUNTING_KEY'],
    ['an unknown section', 'journal', { rows: [] }, 404, 'ACCOUNTING_SECTION_NOT_FOUND'],
  ])('refuses %s', async (_case, section, body, status, code) => {
    const [replied, reply] = await call(`/accounting/mapping/${section}`, { method: 'PUT', body });
    expect([replied, codeOf(reply)]).toEqual([status, code]);
  });

  test.each([
    [{ journal_code: 'V'.repeat(17), journal_label: 'Ventes', default_revenue_account: '707' }, 'INVALID_JOURNAL_CODE'],
    [{ journal_code: 'VE', journal_label: 'L'.repeat(61), default_revenue_account: '707' }, 'INVALID_JOURNAL_LABEL'],
    [{ journal_code: 'VE', journal_label: 'Ventes', default_revenue_account: '7'.repeat(33) }, 'INVALID_DEFAULT_REVENUE_ACCOUNT'],
  ])('refuses journal settings out of bounds (%#)', async (body, code) => {
    const [status, reply] = await call('/accounting/mapping', { method: 'PUT', body });
    expect([status, codeOf(reply)]).toEqual([400, code]);
  });

  test('saves the journal settings at their limits and answers them', async () => {
    const settings = { journal_code: 'V'.repeat(16), journal_label: 'L'.repeat(60), default_revenue_account: '7'.repeat(32) };
    expect(await call('/accounting/mapping', { method: 'PUT', body: settings })).toEqual([200, settings]);
    expect((await call('/accounting/mapping'))[1].settings).toEqual(settings);
  });

  test('is the owner’s alone', async () => {
    const operator = standin.token({ sub: standin.addUser('operator', { can_export_journal: true, can_view_journal: true }) });
    expect((await call('/accounting/mapping', { token: operator }))[0]).toBe(403);
    expect((await call('/accounting/mapping/vat', { method: 'PUT', body: { rows: [] }, token: operator }))[0]).toBe(403);
  });
});

test('gives the demo shops VAT accounts, listed before any sale', () => {
  seedDemo(standin.db, { password: '', pin: '' }, new Date(), TEST_HASH_COST);
  const lyon = standin.db.prepare("SELECT id FROM establishments WHERE name = 'Cycles Démo'").get() as { id: string };
  const vat = chartOf(standin.db, lyon.id).vat;
  expect(vat.filter((row) => row.account === '44571').map((row) => row.key)).toEqual(['2.1', '5.5', '10', '20', '20:margin']);
});

import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { CustomerImportColumns } from '@tarvo/caisse-core';
import { insertRecord } from '../resources/resource.ts';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';
import { CUSTOMER_FAMILY } from './customers.ts';

let standin: RunningStandin;
const ids: Record<string, string> = {};
type Json = Record<string, unknown>;

// Five customers whose activity follows their order here.
const PEOPLE: [string, Json][] = [
  ['anna', { customer_type: 'individual', first_name: 'Anna', last_name: 'Zed', email: 'anna@example.com', email_consent: true, tags: ['vip'] }],
  ['bob', { customer_type: 'individual', first_name: 'Bob', last_name: 'Ames', phone: '06 11 22 33 44', email_consent: false }],
  ['rhone', { customer_type: 'company', company_name: 'Rhône Express', email: 'compta@rhone.example', email_consent: true, vat_number: 'FR12345678901', tags: ['pro', 'vip'] }],
  ['gone', { status: 'anonymized', customer_type: 'individual' }],
  ['eve', { customer_type: 'individual', first_name: 'Ève', last_name: 'Martin', note: '=HYPERLINK("x")', email_consent: null }],
];

beforeAll(async () => {
  standin = await startStandin();
  for (const [index, [key, data]] of PEOPLE.entries()) {
    ids[key] = insertRecord(standin.db, CUSTOMER_FAMILY, standin.shop.establishmentId, data, `2026-0${index + 1}-01T10:00:00.000Z`);
  }
});
afterAll(() => standin.close());

async function call(path: string, init: { method?: string; body?: unknown; token?: string } = {}): Promise<[number, Json, string]> {
  const reply = await standin.request(path, {
    method: init.method ?? 'GET',
    ...(init.body === undefined ? {} : { body: JSON.stringify(init.body) }),
    token: init.token ?? standin.token(),
  });
  const text = await reply.text();
  const json = reply.headers.get('content-type')?.includes('json') ? (JSON.parse(text) as Json) : {};
  return [reply.status, json, text];
}
const codeOf = (reply: Json) => String(reply.message).split(':')[0];
const keysOf = (reply: Json) => (reply.items as Json[]).map((item) => Object.entries(ids).find(([, id]) => id === item.id)![0]);

describe('the customer list', () => {
  test.each([
    ['', ['bob', 'eve', 'rhone', 'anna', 'gone']],
    ['?status=active', ['bob', 'eve', 'rhone', 'anna']],
    ['?customer_type=company', ['rhone']],
    ['?tag=vip&sort=email&order=desc', ['rhone', 'anna']],
    ['?q=eve', ['eve']],
    ['?q=RHONE', ['rhone']],
    ['?q=11%2022', ['bob']],
    ['?sort=activity&order=desc&limit=2', ['eve', 'gone']],
    ['?sort=activity&order=desc&limit=2&offset=2', ['rhone', 'bob']],
    ['?sort=name&order=desc&status=active', ['anna', 'rhone', 'eve', 'bob']],
    [`?origin_establishment_id=${randomUUID()}`, []],
  ])('%s', async (query, expected) => {
    const [status, reply] = await call(`/customers${query}`);
    expect(status).toBe(200);
    expect(keysOf(reply)).toEqual(expected);
    if (!query.includes('limit')) expect(reply.total).toBe(expected.length);
  });

  test('pages report the whole total', async () => {
    const [, reply] = await call('/customers?limit=1&offset=1&sort=name');
    expect([reply.total, (reply.items as Json[]).length]).toEqual([5, 1]);
  });

  test.each([['?limit=101'], ['?limit=0'], ['?offset=-1'], ['?sort=phone'], ['?order=up'], [`?tag=${'t'.repeat(41)}`], ['?status=deleted']])(
    'refuses %s',
    async (query) => {
      const [status, reply] = await call(`/customers${query}`);
      expect([status, codeOf(reply)]).toEqual([400, 'INVALID_CUSTOMER_QUERY']);
    },
  );

  test('counts with the same filters, lists the tags and matches known addresses', async () => {
    expect((await call('/customers/count?status=active&tag=vip'))[1]).toEqual({ count: 2 });
    expect((await call('/customers/tags'))[1]).toEqual({ tags: ['pro', 'vip'] });
    const [, matched] = await call('/customers/match-emails', { method: 'POST', body: { emails: ['ANNA@example.com', 'nobody@example.com'] } });
    expect(matched).toEqual({ matches: [{ email: 'ANNA@example.com', customer_id: ids.anna }] });
    for (const emails of [[], Array.from({ length: 501 }, (_, index) => `p${index}@example.com`), [`${'a'.repeat(310)}@example.com`]]) {
      expect((await call('/customers/match-emails', { method: 'POST', body: { emails } }))[0]).toBe(400);
    }
  });

  test('an operator without the customer right is refused', async () => {
    const token = standin.token({ sub: standin.addUser('operator', { can_sell: true }) });
    expect((await call('/customers', { token }))[0]).toBe(403);
  });
});

describe('exports', () => {
  const rowsOf = (text: string) => text.replace(/^\uFEFF/, '').split('\r\n').filter(Boolean).map((line) => line.split(';'));
  const lastExport = () =>
    JSON.parse((standin.db.prepare(`SELECT payload FROM technical_events WHERE event_code = 'export_generated' ORDER BY sequence_number DESC LIMIT 1`).get() as { payload: string }).payload);

  test('the list file holds the import columns, active customers only, formulas guarded, and is logged', async () => {
    const reply = await standin.request('/customers/export', { token: standin.token() });
    expect(reply.headers.get('content-disposition')).toContain('clients.csv');
    const rows = rowsOf(await reply.text());
    expect(rows[0]).toEqual([...CustomerImportColumns]);
    const column = (name: (typeof CustomerImportColumns)[number]) => rows.slice(1).map((row) => row[CustomerImportColumns.indexOf(name)]);
    expect(column('email')).toEqual(['', '', 'compta@rhone.example', 'anna@example.com']);
    expect(column('customerType')).toEqual(['individual', 'individual', 'company', 'individual']);
    expect(column('note')[1]).toBe(`"'=HYPERLINK(""x"")"`);
    expect(column('tags')[2]).toBe('pro|vip');
    expect(lastExport()).toEqual({ format: 'customers_csv', rows: 4 });
  });

  test('consenting_only keeps those who accept e-mail offers, on top of the filters', async () => {
    const [, , text] = await call('/customers/export?consenting_only=true&customer_type=individual');
    expect(rowsOf(text).slice(1).map((row) => row[2])).toEqual(['anna@example.com']);
    expect(lastExport()).toEqual({ format: 'customers_csv', rows: 1 });
  });

  test("one customer's data, for owners only, logged as portability", async () => {
    const reply = await standin.request(`/customers/${ids.rhone}/export`, { token: standin.token() });
    expect(reply.headers.get('content-disposition')).toContain('portabilite-client.csv');
    expect(rowsOf(await reply.text())[1]![CustomerImportColumns.indexOf('vatNumber')]).toBe('FR12345678901');
    expect(lastExport()).toEqual({ format: 'customer_portability', rows: 1 });
    const token = standin.token({ sub: standin.addUser('operator', { can_view_customers: true }) });
    expect((await call(`/customers/${ids.rhone}/export`, { token }))[0]).toBe(403);
    expect((await call('/customers/export', { token }))[0]).toBe(403);
    expect((await call(`/customers/${randomUUID()}/export`))[0]).toBe(404);
  });
});

describe('the sheet', () => {
  test("figures recomputed from the customer's sales: revenue, basket, line and ticket discounts", async () => {
    const article = standin.addArticle({ name: 'Sonnette', price_cents: 3000 });
    const till = standin.addRegister('Caisse figures');
    const opened = await standin.request('/sessions/open', { method: 'POST', body: JSON.stringify({ opening_float_cents: 0 }), token: standin.token(), headers: { 'X-Register': till.token } });
    expect(opened.status).toBe(201);
    const line = { product_id: article, product_name: 'x', quantity: 1, unit_ttc_cents: 3000, vat_rate: 20 };
    const sales = [
      { lines: [{ ...line, line_discount: { percent: 10 } }], payments: [{ method: 'cash', amount_cents: 2700 }] },
      { lines: [line], adjustments: [{ kind: 'manual_discount', amount_cents: 500 }], payments: [{ method: 'cash', amount_cents: 2500 }] },
    ];
    for (const sale of sales) {
      const reply = await standin.request('/sales', {
        method: 'POST',
        body: JSON.stringify({ ...sale, customer_id: ids.anna, idempotency_key: randomUUID() }),
        token: standin.token(),
        headers: { 'X-Register': till.token },
      });
      expect(reply.status, await reply.clone().text()).toBe(201);
    }
    const [, stats] = await call(`/customers/${ids.anna}/stats`);
    expect(stats).toMatchObject({
      sale_count: 2,
      purchase_count: 2,
      revenue_net_ttc_cents: 5200,
      avg_basket_ttc_cents: 2600,
      discounts_granted_ttc_cents: 800,
      discounts_gross_ttc_cents: 6000,
    });
    expect(stats.first_purchase_at).not.toBeNull();
    const [, page] = await call(`/sales/customer/${ids.anna}?sort=total&dir=asc`);
    expect((page.rows as Json[]).map((row) => row.total_ttc_cents)).toEqual([2500, 2700]);
    // A period before the sales holds none of them.
    expect((await call(`/customers/${ids.anna}/stats?to=2020-01-01T00:00:00Z`))[1]).toMatchObject({ sale_count: 0, discounts_gross_ttc_cents: 0 });
  });

  test('figures of a customer without purchases, and the lists this service holds', async () => {
    const [status, stats] = await call(`/customers/${ids.bob}/stats?from=2026-01-01T00:00:00Z&to=2026-12-31T23:59:59Z`);
    expect(status).toBe(200);
    expect(stats).toMatchObject({ sale_count: 0, revenue_net_ttc_cents: 0, avg_basket_ttc_cents: null, last_purchase_at: null, discounts_gross_ttc_cents: 0, outstanding_quote_count: 0 });
    for (const list of ['equipment', 'quotes', 'credit-notes']) expect((await call(`/customers/${ids.bob}/${list}`))[1]).toEqual({ items: [], total: 0 });
    expect((await call(`/customers/${ids.bob}/stats?from=2026-02-01&to=2026-01-01`))[0]).toBe(400);
  });

  test("the customer's bookings, 15 a page, by first day or total, within a period, and their part of the figures", async () => {
    const insert = standin.db.prepare(
      "INSERT INTO rental_orders (id, establishment_id, reference, customer_name, created_at, customer_id, starts_at, total_ttc_cents) VALUES (?, ?, ?, 'Plateforme', ?, ?, ?, ?)",
    );
    // Seventeen bookings of Ève, a day apart from 1 March 2026, each 10 € more than the one before; one of Anna's.
    for (let day = 1; day <= 17; day += 1) {
      const startsAt = `2026-03-${String(day).padStart(2, '0')}T09:00:00.000Z`;
      insert.run(randomUUID(), standin.shop.establishmentId, `LOC-E${day}`, startsAt, ids.eve, startsAt, day * 1000);
    }
    insert.run(randomUUID(), standin.shop.establishmentId, 'LOC-A1', '2026-03-05T09:00:00.000Z', ids.anna, '2026-03-05T09:00:00.000Z', 99_000);
    const references = (page: Json) => (page.rows as Json[]).map((row) => row.reference);
    const [status, first] = await call(`/sales/customer/${ids.eve}/reservations?page=1&page_size=15`);
    expect(status).toBe(200);
    expect(first.total).toBe(17);
    expect(references(first)).toEqual(Array.from({ length: 15 }, (_, index) => `LOC-E${17 - index}`));
    expect(first.rows).toContainEqual({ id: expect.any(String), kind: 'ORDER', reference: 'LOC-E17', starts_at: '2026-03-17T09:00:00.000Z', establishment_name: expect.any(String), total_ttc_cents: 17_000 });
    expect(references((await call(`/sales/customer/${ids.eve}/reservations?page=2&page_size=15`))[1])).toEqual(['LOC-E2', 'LOC-E1']);
    const [, window] = await call(`/sales/customer/${ids.eve}/reservations?sort=total&dir=asc&from=2026-03-10T00:00:00Z&to=2026-03-13T00:00:00Z`);
    expect([references(window), window.total]).toEqual([['LOC-E10', 'LOC-E11', 'LOC-E12'], 3]);
    expect((await call(`/customers/${ids.eve}/stats?from=2026-03-10T00:00:00Z&to=2026-03-13T00:00:00Z`))[1]).toMatchObject({ reservations_ttc_cents: 33_000 });
    expect((await call(`/sales/customer/${ids.bob}/reservations`))[1]).toMatchObject({ rows: [], total: 0 });
    for (const [query, code] of [['?sort=starts_at', 'INVALID_SORT'], ['?page=0', 'INVALID_PAGE'], ['?from=soon', 'INVALID_PERIOD']]) {
      const [refused, reply] = await call(`/sales/customer/${ids.eve}/reservations${query}`);
      expect([refused, codeOf(reply)]).toEqual([400, code]);
    }
    expect((await call(`/sales/customer/${randomUUID()}/reservations`))[0]).toBe(404);
  });

  test("another shop's customer is not found", async () => {
    const elsewhere = randomUUID();
    const at = new Date().toISOString();
    standin.db.prepare(`INSERT INTO establishments (id, company_id, name, currency, locale, legal_country_code, created_at) SELECT ?, company_id, 'Ailleurs', 'EUR', 'fr', 'FR', ? FROM establishments WHERE id = ?`).run(elsewhere, at, standin.shop.establishmentId);
    const stranger = insertRecord(standin.db, CUSTOMER_FAMILY, elsewhere, { first_name: 'X', last_name: 'Y' }, at);
    for (const path of ['stats', 'credit-notes', 'export']) expect((await call(`/customers/${stranger}/${path}`))[0]).toBe(404);
    expect((await call(`/sales/customer/${stranger}/reservations`))[0]).toBe(404);
    expect((await call(`/customers/${stranger}/anonymize`, { method: 'POST' }))[0]).toBe(404);
  });
});

describe('anonymisation', () => {
  test('erases the personal fields for owners only, and is refused a second time', async () => {
    const id = insertRecord(standin.db, CUSTOMER_FAMILY, standin.shop.establishmentId, PEOPLE[2]![1], new Date().toISOString());
    const operator = standin.token({ sub: standin.addUser('operator', { can_edit_customers: true, can_view_customers: true }) });
    expect((await call(`/customers/${id}/anonymize`, { method: 'POST', token: operator }))[0]).toBe(403);
    const [status, record] = await call(`/customers/${id}/anonymize`, { method: 'POST' });
    expect(status).toBe(200);
    expect(record).toMatchObject({ id, status: 'anonymized', customer_type: 'company', tags: [] });
    for (const field of ['company_name', 'email', 'vat_number', 'note', 'email_consent']) expect(record).not.toHaveProperty(field);
    const [again, refusal] = await call(`/customers/${id}/anonymize`, { method: 'POST' });
    expect([again, codeOf(refusal)]).toEqual([409, 'CUSTOMER_ANONYMIZED']);
    expect((await call(`/customers/${id}/export`))[0]).toBe(409);
  });
});

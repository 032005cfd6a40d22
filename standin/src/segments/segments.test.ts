import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { insertRecord } from '../resources/resource.ts';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';
import { CUSTOMER_FAMILY } from '../customers/customers.ts';

let standin: RunningStandin;
const ids: Record<string, string> = {};
type Json = Record<string, unknown>;
const NOW = '2026-12-15T10:00:00.000Z';

const address = (city: string, postal_code: string | null = null, country_code = 'FR') => ({ city, postal_code, country_code });
const PEOPLE: [string, Json][] = [
  ['anna', {
    customer_type: 'individual', first_name: 'Anna', last_name: 'Zed', email: 'anna@exemple.fr', email_consent: true, phone: '0611223344', sms_consent: true,
    tags: ['vip'], locale: 'fr', customer_group_id: 'g1', billing_address: address('Lyon', '69002'),
  }],
  ['bob', { customer_type: 'individual', first_name: 'Bob', last_name: 'Ames', email: 'bob@a_b.fr', email_consent: false, locale: 'en', billing_address: address('Paris', '75011') }],
  ['rhone', { company_name: 'Rhône Express', email: 'compta@rhone.example', phone: '0722334455', tags: ['pro'], billing_address: address('50% Ville', '50%00', 'BE') }],
  ['eve', { customer_type: 'individual', first_name: 'Ève', phone: '0700000000', sms_consent: false, billing_address: address('a_b') }],
  ['quote', { customer_type: 'individual', last_name: 'Literal', email: 'lit@exemple.fr', billing_address: address("%' OR 1=1 --") }],
  ['decoy', { customer_type: 'individual', last_name: 'Decoy', billing_address: address('axb 500 Ville', '50000') }],
  ['gone', { status: 'anonymized', customer_type: 'individual' }],
];

function sale(customer: string, at: string, totalCents: number, categoryCode: string | null = null): void {
  const db = standin.db;
  const saleId = randomUUID();
  // Only the columns segments read matter here; the sale's session and journal are left out.
  db.pragma('foreign_keys = OFF');
  db.prepare(`INSERT INTO sales (id, establishment_id, terminal_id, cash_session_id, receipt_number, idempotency_key, request_digest, operator_user_id,
       customer_id, total_ht_cents, total_vat_cents, total_ttc_cents, created_at) VALUES (?, ?, 't', 's', ?, ?, 'd', ?, ?, ?, 0, ?, ?)`)
    .run(saleId, standin.shop.establishmentId, `T-${saleId}`, saleId, standin.shop.ownerId, ids[customer], totalCents, totalCents, at);
  if (categoryCode) {
    const productId = randomUUID();
    db.prepare("INSERT INTO products (id, establishment_id, type, name, category_code, created_at, updated_at) VALUES (?, ?, 'consumable', 'Casque', ?, ?, ?)")
      .run(productId, standin.shop.establishmentId, categoryCode, at, at);
    db.prepare("INSERT INTO sale_lines (id, sale_id, position, product_id, product_name, quantity, unit_ttc_cents, vat_rate, line_ttc_cents) VALUES (?, ?, 0, ?, 'Casque', 1, ?, 20, ?)")
      .run(randomUUID(), saleId, productId, totalCents, totalCents);
  }
  db.pragma('foreign_keys = ON');
}

beforeAll(async () => {
  standin = await startStandin({ now: () => new Date(NOW) });
  for (const [key, data] of PEOPLE) ids[key] = insertRecord(standin.db, CUSTOMER_FAMILY, standin.shop.establishmentId, data, '2026-01-01T10:00:00.000Z');
  sale('anna', '2026-11-01T10:00:00.000Z', 5000, 'VELO');
  sale('anna', '2025-01-10T10:00:00.000Z', 20000);
  sale('bob', '2024-01-01T10:00:00.000Z', 3000);
  sale('rhone', '2026-10-20T10:00:00.000Z', 1000, 'ATEL');
  sale('gone', '2026-12-01T10:00:00.000Z', 9000);
});
afterAll(() => standin.close());

async function call(path: string, init: { method?: string; body?: unknown; token?: string } = {}): Promise<[number, Json, string, Headers]> {
  const reply = await standin.request(path, {
    method: init.method ?? (init.body === undefined ? 'GET' : 'POST'),
    ...(init.body === undefined ? {} : { body: JSON.stringify(init.body) }),
    token: init.token ?? standin.token(),
  });
  const text = await reply.text();
  const json = reply.headers.get('content-type')?.includes('json') && text ? (JSON.parse(text) as Json) : {};
  return [reply.status, json, text, reply.headers];
}
const keyOf = (id: unknown) => Object.entries(ids).find(([, known]) => known === id)![0];
const condition = (extra: Json) => ({ kind: 'condition', ...extra });
const rule = (...items: Json[]) => ({ match: 'all', items });

async function matched(definition: Json): Promise<string[]> {
  const [status, reply] = await call('/customer-segments/preview', { body: { definition, include_existing_customers: false } });
  expect([status, reply.message]).toEqual([200, undefined]);
  return (reply.sample as Json[]).map((customer) => keyOf(customer.id)).sort();
}

describe('each field evaluated over the fixture', () => {
  test.each<[string, Json, string[]]>([
    ['bought within 3 months', { field: 'purchased_within', params: { months: 3 } }, ['anna', 'rhone']],
    ['nothing bought for 18 months (but bought before)', { field: 'no_purchase_for', params: { months: 18 } }, ['bob']],
    ['first purchase within 3 months', { field: 'first_purchase_within', params: { months: 3 } }, ['rhone']],
    ['bought in a category', { field: 'bought_category_within', params: { category: 'VELO', months: 6 } }, ['anna']],
    ['bought in a category, outside the period', { field: 'bought_category_within', params: { category: 'VELO', months: 1 } }, []],
    ['at least 2 purchases', { field: 'purchase_count', operator: 'at_least', value: 2 }, ['anna']],
    ['exactly 1 purchase within 12 months', { field: 'purchase_count', operator: 'equals', value: 1, params: { months: 12 } }, ['anna', 'rhone']],
    ['at most 0 purchases', { field: 'purchase_count', operator: 'at_most', value: 0 }, ['decoy', 'eve', 'quote']],
    ['spent at least 200 €', { field: 'spent', operator: 'at_least', value: 20000 }, ['anna']],
    ['spent at most 40 € within 24 months', { field: 'spent', operator: 'at_most', value: 4000, params: { months: 24 } }, ['bob', 'decoy', 'eve', 'quote', 'rhone']],
    ['a company, named without a type', { field: 'customer_type', operator: 'is', value: 'company' }, ['rhone']],
    ['tag', { field: 'tag', operator: 'is', value: 'vip' }, ['anna']],
    ['without a tag', { field: 'tag', operator: 'is_not', value: 'vip' }, ['bob', 'decoy', 'eve', 'quote', 'rhone']],
    ['price group or none', { field: 'customer_group', operator: 'is', value: ['g1'] }, ['anna']],
    ['no price group', { field: 'customer_group', operator: 'is_not', value: ['g1', 'g2'] }, ['bob', 'decoy', 'eve', 'quote', 'rhone']],
    ['locale', { field: 'locale', operator: 'is_not', value: 'fr' }, ['bob', 'decoy', 'eve', 'quote', 'rhone']],
    ['postal code prefix', { field: 'postal_code', operator: 'starts_with', value: '69' }, ['anna']],
    ['city, any case', { field: 'city', operator: 'equals', value: 'LYON' }, ['anna']],
    ['country', { field: 'country', operator: 'is', value: 'BE' }, ['rhone']],
    ['has an e-mail', { field: 'has_email', operator: 'is_true' }, ['anna', 'bob', 'quote', 'rhone']],
    ['has no mobile', { field: 'has_mobile', operator: 'is_false' }, ['bob', 'decoy', 'quote']],
    ['e-mail domain', { field: 'email', operator: 'ends_with', value: '@exemple.fr' }, ['anna', 'quote']],
    ['e-mail consent never asked', { field: 'email_consent', operator: 'is', value: 'never_asked' }, ['decoy', 'eve', 'quote', 'rhone']],
    ['sms consent refused', { field: 'sms_consent', operator: 'is', value: 'refused' }, ['eve']],
  ])('%s', async (_label, item, expected) => {
    expect(await matched(rule(condition(item)))).toEqual(expected);
  });

  test.each<[string, Json, string[]]>([
    ["%' OR 1=1 -- is a name", { field: 'city', operator: 'equals', value: "%' OR 1=1 --" }, ['quote']],
    ['_ is itself', { field: 'city', operator: 'contains', value: 'a_b' }, ['eve']],
    ['% is itself', { field: 'city', operator: 'contains', value: '50%' }, ['rhone']],
    ['% is itself at the start', { field: 'postal_code', operator: 'starts_with', value: '50%' }, ['rhone']],
    ['\\ is itself', { field: 'city', operator: 'contains', value: '\\' }, []],
    ['_ in an e-mail', { field: 'email', operator: 'contains', value: '@a_b.' }, ['bob']],
  ])('text values match literally: %s', async (_label, item, expected) => {
    expect(await matched(rule(condition(item)))).toEqual(expected);
  });

  test('match words join items and groups', async () => {
    const group = { kind: 'group', match: 'any', items: [condition({ field: 'tag', operator: 'is', value: 'pro' }), condition({ field: 'city', operator: 'equals', value: 'Paris' })] };
    expect(await matched(rule(condition({ field: 'has_email', operator: 'is_true' }), group))).toEqual(['bob', 'rhone']);
    expect(await matched({ match: 'any', items: [condition({ field: 'has_mobile', operator: 'is_true' }), group] })).toEqual(['anna', 'bob', 'eve', 'rhone']);
  });
});

describe('reach', () => {
  test('per channel, with the never-asked customers who already bought included only on request', async () => {
    const reachable = { kind: 'group', match: 'any', items: [condition({ field: 'has_email', operator: 'is_true' }), condition({ field: 'has_mobile', operator: 'is_true' })] };
    const definition = rule(condition({ field: 'customer_type', operator: 'is', value: 'individual' }), reachable);
    const [, plain] = await call('/customer-segments/preview', { body: { definition, include_existing_customers: false } });
    expect(plain).toMatchObject({
      matching: 4,
      email: { reachable: 1, never_asked_included: 0, left_out: { email_refused: 1, email_never_asked: 1, email_missing: 1, email_existing: 0 } },
      sms: { reachable: 1, left_out: { sms_refused: 1, sms_never_asked: 0, sms_missing: 2, sms_existing: 0 } },
    });
    const [, withRhone] = await call('/customer-segments/preview', { body: { definition: rule(condition({ field: 'tag', operator: 'is', value: 'pro' })), include_existing_customers: true } });
    expect(withRhone).toMatchObject({ matching: 1, email: { reachable: 1, never_asked_included: 1, left_out: { email_existing: 0 } } });
    expect((withRhone.sample as Json[])[0]).toMatchObject({ name: 'Rhône Express', email: 'compta@rhone.example', reaches_email: true, reaches_sms: true });
    const [, without] = await call('/customer-segments/preview', { body: { definition: rule(condition({ field: 'tag', operator: 'is', value: 'pro' })) } });
    expect(without).toMatchObject({ email: { reachable: 0, left_out: { email_existing: 1 } } });
  });

  test('an export lists the reachable contacts of the channel and is recorded', async () => {
    const definition = rule(condition({ field: 'has_email', operator: 'is_true' }));
    const [status, , text, headers] = await call('/customer-segments/export', { body: { channel: 'email', include_existing_customers: true, definition } });
    expect(status).toBe(200);
    expect(headers.get('content-disposition')).toContain('liste-email.csv');
    expect(text.replace(/^\uFEFF/, '').trim().split(/\r?\n/).slice(1)).toEqual(['Rhône Express;compta@rhone.example', 'Anna Zed;anna@exemple.fr']);
    const event = standin.db.prepare("SELECT payload FROM technical_events WHERE event_code = 'export_generated' ORDER BY rowid DESC LIMIT 1").get() as { payload: string };
    expect(JSON.parse(event.payload)).toMatchObject({ format: 'segment_email_csv', rows: 2 });
  });
});

describe('saved segments', () => {
  const vip = rule(condition({ field: 'tag', operator: 'is', value: 'vip' }));

  test('are created, listed with counts, replaced and deleted; names are unique whatever the case', async () => {
    const [status, created] = await call('/customer-segments', { body: { name: 'Fidèles', definition: vip } });
    expect(status).toBe(201);
    expect(created).toMatchObject({ name: 'Fidèles', definition: vip, updated_at: NOW, unavailable: [] });
    expect((await call('/customer-segments', { body: { name: 'FIDÈLES', definition: vip } }))[1].message).toBe('CUSTOMER_SEGMENT_NAME_TAKEN');
    expect((await call('/customer-segments', { body: { name: 'x'.repeat(81), definition: vip } }))[0]).toBe(400);
    const [refused, invalid] = await call('/customer-segments', { body: { name: 'Mauvais', definition: rule(condition({ field: 'spent', operator: 'equals', value: 1 })) } });
    expect([refused, invalid.unavailable]).toEqual([400, [{ path: 'items.0', field: 'spent', reason: 'invalid_operator' }]]);

    const id = created.id as string;
    expect((await call('/customer-segments/counts'))[1]).toEqual({ counts: { [id]: 1 } });
    const [, listed] = await call(`/customers?segment_id=${id}`);
    expect((listed.items as Json[]).map((item) => keyOf(item.id))).toEqual(['anna']);

    const [, replaced] = await call(`/customer-segments/${id}`, { method: 'PUT', body: { name: 'fidèles', definition: rule(condition({ field: 'has_email', operator: 'is_true' })) } });
    expect(replaced.name).toBe('fidèles');
    expect((await call(`/customers/count?segment_id=${id}`))[1]).toEqual({ count: 4 });
    expect((await call(`/customer-segments/${id}`, { method: 'DELETE' }))[0]).toBe(204);
    expect((await call(`/customer-segments/${id}`))[0]).toBe(404);
    expect((await call(`/customers?segment_id=${id}`))[1].message).toMatch(/^CUSTOMER_SEGMENT_NOT_FOUND/);
  });

  test('a stored rule that cannot be evaluated answers 409 with what is unavailable', async () => {
    const quotes = rule(condition({ field: 'open_quote', operator: 'is_true' }));
    const [, created] = await call('/customer-segments', { body: { name: 'Devis à relancer', definition: quotes } });
    const unavailable = [{ path: 'items.0', field: 'open_quote', reason: 'unknown' }];
    expect(created.unavailable).toEqual(unavailable);
    expect((await call('/customer-segments/counts'))[1].counts).toMatchObject({ [created.id as string]: null });
    standin.db.prepare('UPDATE customer_segments SET definition = ? WHERE id = ?').run(JSON.stringify(rule({ condition: 'loyalty', params: { level: 2 } })), created.id);
    const gone = [{ path: 'items.0', field: 'loyalty', reason: 'unknown' }];
    for (const [path, body] of [
      [`/customers?segment_id=${created.id as string}`, undefined],
      ['/customer-segments/export', { channel: 'sms', segment_id: created.id }],
      ['/customer-segments/preview', { definition: quotes }],
    ] as const) {
      const [status, reply] = await call(path, { body });
      expect([status, reply.message]).toEqual([409, 'SEGMENT_CONDITION_UNAVAILABLE']);
      expect(reply.unavailable).toEqual(path.includes('preview') ? unavailable : gone);
    }
  });

  test('belong to the shop owner', async () => {
    const operator = standin.addUser('operator', { can_view_customers: true });
    const token = standin.token({ sub: operator });
    expect((await call('/customer-segments', { token }))[0]).toBe(403);
    expect((await call('/customer-segments/preview', { token, body: { definition: vip } }))[0]).toBe(403);
    expect((await call(`/customer-segments/${randomUUID()}`))[0]).toBe(404);
  });
});

import { randomUUID } from 'node:crypto';
import { createServer, request as httpRequest, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { readChain, verifyChain } from '../journal/chain.ts';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';
import { wentLiveAt } from '../routes/identity.ts';

let standin: RunningStandin;
beforeAll(async () => {
  standin = await startStandin();
});
afterAll(() => standin.close());

type Json = Record<string, unknown>;

function addArticle(fields: { price?: number | null; vat?: number | null; stock?: number | null; forSale?: boolean; archived?: boolean; sizes?: number } = {}) {
  const id = randomUUID();
  const at = new Date().toISOString();
  standin.db
    .prepare(
      `INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, for_sale, archived_at, created_at, updated_at)
       VALUES (?, ?, 'consumable', ?, ?, ?, ?, ?, ?, ?, ?)`,
    )
    .run(id, standin.shop.establishmentId, `Article ${id.slice(0, 4)}`, fields.price === undefined ? 1000 : fields.price, fields.vat === undefined ? 20 : fields.vat,
      fields.stock === undefined ? 10 : fields.stock, fields.forSale === false ? 0 : 1, fields.archived ? at : null, at, at);
  const sizes = Array.from({ length: fields.sizes ?? 0 }, (_, position) => {
    const sizeId = randomUUID();
    standin.db.prepare('INSERT INTO product_variants (id, product_id, position, label, stock_qty, created_at) VALUES (?, ?, ?, ?, 3, ?)').run(sizeId, id, position, `T${position}`, at);
    return sizeId;
  });
  return { id, sizes };
}

const line = (productId: string, quantity = 1, unit = 1000, extra: Json = {}) => ({ product_id: productId, product_name: 'Article', quantity, unit_ttc_cents: unit, vat_rate: 20, ...extra });

async function openTill() {
  const till = standin.addRegister(`Caisse ${randomUUID().slice(0, 4)}`);
  const opened = await standin.request('/sessions/open', { method: 'POST', body: JSON.stringify({ opening_float_cents: 5000 }), token: standin.token(), headers: { 'X-Register': till.token } });
  expect(opened.status).toBe(201);
  const session = (await opened.json()) as { id: string };
  return { till, sessionId: session.id };
}

async function post(path: string, body: unknown, till?: { token: string }, token = standin.token()): Promise<[number, Json]> {
  const reply = await standin.request(path, { method: 'POST', body: JSON.stringify(body), token, headers: till ? { 'X-Register': till.token } : {} });
  return [reply.status, (await reply.json()) as Json];
}

const salesCount = (tillId: string) => (standin.db.prepare('SELECT count(*) AS n FROM sales WHERE terminal_id = ?').get(tillId) as { n: number }).n;

describe('the precheck', () => {
  test('names each article the catalogue cannot sell as it is on the ticket', async () => {
    const archived = addArticle({ archived: true });
    const hidden = addArticle({ forSale: false });
    const unrated = addArticle({ vat: null });
    const sized = addArticle({ sizes: 2 });
    const scarce = addArticle({ stock: 1 });
    const repriced = addArticle({ price: 1200 });
    const [status, verdict] = await post('/sales/precheck', {
      lines: [line(archived.id), line(hidden.id), line(unrated.id), line(sized.id), line(scarce.id, 2), line(repriced.id), line('gone')],
    });
    expect(status).toBe(200);
    expect(verdict).toEqual({
      missing_ids: ['gone'],
      archived: [archived.id],
      archived_variants: [],
      not_for_sale: [hidden.id],
      unrated: [unrated.id],
      short: [{ product_id: scarce.id, variant_id: null, available: 1 }],
      variant_required: [sized.id],
      price_faults: [{ line_index: 5, expected_unit_ttc_cents: 1200, expected_rule_label: null }],
    });
  });

  test('passes a ticket the catalogue can sell, a typed price included', async () => {
    const article = addArticle();
    const sized = addArticle({ sizes: 1 });
    const [, verdict] = await post('/sales/precheck', {
      lines: [line(article.id, 2), line(article.id, 1, 750, { manual_price: true }), line(sized.id, 1, 1000, { variant_id: sized.sizes[0] })],
    });
    expect(Object.values(verdict).every((entries) => (entries as unknown[]).length === 0)).toBe(true);
  });
});

describe('recording a sale', () => {
  test('records the sale, its payments and stock, seals it in the chain, and expected cash reads it', async () => {
    const { till, sessionId } = await openTill();
    const article = addArticle({ stock: 4 });
    const [status, sale] = await post('/sales', {
      lines: [line(article.id, 3)],
      payments: [{ method: 'cash', amount_cents: 1000, received_cents: 2000 }, { method: 'card', amount_cents: 2000 }],
      idempotency_key: randomUUID(),
    }, till);
    expect(status).toBe(201);
    expect(sale).toMatchObject({ total_ttc_cents: 3000, total_ht_cents: 2500, total_vat_cents: 500, day_sale_ordinal: expect.any(Number), lines: [{ quantity: 3, line_ttc_cents: 3000 }] });
    expect((standin.db.prepare('SELECT stock_qty FROM products WHERE id = ?').get(article.id) as { stock_qty: number }).stock_qty).toBe(1);
    const chain = readChain(standin.db, standin.shop.establishmentId, till.id);
    expect(chain.map((entry) => entry.entry_type)).toEqual(['session_open', 'sale']);
    expect(chain[1]).toMatchObject({ sale_id: sale.id, amount_total_cents: 3000, cash_session_id: sessionId });
    expect(verifyChain(chain).valid).toBe(true);
    const expected = await standin.request(`/sessions/${sessionId}/expected-cash`, { token: standin.token() });
    expect(await expected.json()).toMatchObject({ expected_cash_cents: 6000, card_sales_cents: 2000 });
  });

  test.each([
    ['payments short of the total', [{ method: 'cash', amount_cents: 900 }], 422, 'PAYMENT_TOTAL_MISMATCH'],
    ['a method the service cannot record yet', [{ method: 'gift_card', amount_cents: 1000 }], 422, 'PAYMENT_METHOD_NOT_SUPPORTED'],
    ['a rounding line in a currency paid to the cent', [{ method: 'cash', amount_cents: 1002 }, { method: 'cash_rounding', amount_cents: -2 }], 422, 'INVALID_CASH_ROUNDING'],
    ['a received amount below the amount', [{ method: 'cash', amount_cents: 1000, received_cents: 500 }], 422, 'INVALID_RECEIVED'],
  ])('refuses %s and records nothing', async (_case, payments, code, message) => {
    const { till } = await openTill();
    const article = addArticle();
    const [status, reply] = await post('/sales', { lines: [line(article.id)], payments, idempotency_key: randomUUID() }, till);
    expect([status, String(reply.message).split(':')[0]]).toEqual([code, message]);
    expect(salesCount(till.id)).toBe(0);
    expect(readChain(standin.db, standin.shop.establishmentId, till.id)).toHaveLength(1);
  });

  test('refuses a price the catalogue no longer gives, naming the article', async () => {
    const { till } = await openTill();
    const article = addArticle({ price: 1100 });
    const [status, reply] = await post('/sales', { lines: [line(article.id, 1, 1000, { product_name: 'Chambre à air' })], payments: [{ method: 'card', amount_cents: 1000 }], idempotency_key: randomUUID() }, till);
    expect(status).toBe(409);
    expect(reply.message).toBe('PRICE_RULE_STALE: {"lines":[{"product_name":"Chambre à air"}]}');
  });

  test('needs a shop that has gone live; its training twin trades as it does', async () => {
    const { till } = await openTill();
    const article = addArticle();
    const body = () => ({ lines: [line(article.id)], payments: [{ method: 'card', amount_cents: 1000 }], idempotency_key: randomUUID() });
    standin.db.prepare('UPDATE establishments SET went_live_at = NULL WHERE id = ?').run(standin.shop.establishmentId);
    expect(await post('/sales', body(), till)).toEqual([403, { message: 'SHOP_NOT_LIVE' }]);
    expect(salesCount(till.id)).toBe(0);

    const twin = randomUUID();
    standin.db
      .prepare("INSERT INTO establishments (id, company_id, name, currency, locale, legal_country_code, created_at, training_twin_of) SELECT ?, company_id, name, currency, locale, legal_country_code, created_at, id FROM establishments WHERE id = ?")
      .run(twin, standin.shop.establishmentId);
    expect(wentLiveAt(standin.db, twin)).toBeNull();
    standin.db.prepare("UPDATE establishments SET went_live_at = '2026-03-01T08:00:00Z' WHERE id = ?").run(standin.shop.establishmentId);
    expect(wentLiveAt(standin.db, twin)).toBe('2026-03-01T08:00:00Z');
  });

  test('needs an open drawer and the right to sell', async () => {
    const article = addArticle();
    const body = () => ({ lines: [line(article.id)], payments: [{ method: 'card', amount_cents: 1000 }], idempotency_key: randomUUID() });
    const closedTill = standin.addRegister('Fermée');
    expect((await post('/sales', body(), closedTill))[1]).toEqual({ message: 'NO_OPEN_SESSION' });
    const { till } = await openTill();
    const browser = standin.token({ sub: standin.addUser('operator', {}) });
    expect((await post('/sales', body(), till, browser))[0]).toBe(403);
    expect(salesCount(till.id)).toBe(0);
  });

  test('a line priced by a rule must carry the rule\'s price, and the sale marks the rule as used', async () => {
    const { till } = await openTill();
    const article = addArticle({ price: 2000 });
    const [created, rule] = await post(`/establishments/${standin.shop.establishmentId}/price-rules`, {
      label: 'Moins 10 %', priority: 0, active: true, phase: 'competing',
      definition: { scope: { kind: 'products', productIds: [article.id] }, conditions: [], ladder: { measure: 'quantity', grouping: 'article', steps: [{ from: 1, effect: { kind: 'percent_off', params: { basisPoints: 1000 } } }] } },
    });
    expect(created).toBe(201);
    const { current_version_id: versionId } = standin.db.prepare('SELECT current_version_id FROM price_rules WHERE id = ?').get(rule.id) as { current_version_id: string };
    const [, verdict] = await post('/sales/precheck', { lines: [line(article.id, 1, 2000)] });
    expect(verdict.price_faults).toEqual([{ line_index: 0, expected_unit_ttc_cents: 1800, expected_rule_label: 'Moins 10 %' }]);
    const [status, sale] = await post('/sales', {
      lines: [line(article.id, 1, 1800, { price_rule: { version_id: versionId, list_unit_ttc_cents: 2000 } })],
      payments: [{ method: 'card', amount_cents: 1800 }],
      idempotency_key: randomUUID(),
    }, till);
    expect(status).toBe(201);
    expect(sale.lines).toMatchObject([{ unit_ttc_cents: 1800, price_rule_label: 'Moins 10 %', list_unit_ttc_cents: 2000 }]);
    expect((standin.db.prepare('SELECT used_at FROM price_rules WHERE id = ?').get(rule.id) as { used_at: string | null }).used_at).not.toBeNull();
  });
});

/** A loopback relay that forwards one request to the stand-in and hangs up on the till once the answer is written. */
async function answerDroppingRelay(): Promise<{ url: string; close(): Promise<void> }> {
  const target = new URL(standin.url);
  const server: Server = createServer((incoming, outgoing) => {
    const forward = httpRequest({ host: target.hostname, port: target.port, path: incoming.url, method: incoming.method, headers: incoming.headers }, (answer) => {
      answer.resume();
      answer.on('end', () => outgoing.socket?.destroy());
    });
    incoming.pipe(forward);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${(server.address() as AddressInfo).port}`, close: () => new Promise((resolve) => server.close(() => resolve())) };
}

describe('the idempotency key', () => {
  test('a lost answer then a retry under the same key records exactly one sale and answers it', async () => {
    const { till } = await openTill();
    const article = addArticle();
    const body = JSON.stringify({ lines: [line(article.id)], payments: [{ method: 'cash', amount_cents: 1000 }], idempotency_key: randomUUID() });
    const headers = { Authorization: `Bearer ${standin.token()}`, 'X-Register': till.token, 'Content-Type': 'application/json' };
    const relay = await answerDroppingRelay();
    await expect(fetch(`${relay.url}/sales`, { method: 'POST', body, headers })).rejects.toThrow();
    await relay.close();
    expect(salesCount(till.id)).toBe(1);

    const retry = await fetch(`${standin.url}/sales`, { method: 'POST', body, headers });
    expect(retry.status).toBe(201);
    const sale = (await retry.json()) as Json;
    expect(salesCount(till.id)).toBe(1);
    expect(sale.id).toBe((standin.db.prepare('SELECT id FROM sales WHERE terminal_id = ?').get(till.id) as { id: string }).id);
    const chain = readChain(standin.db, standin.shop.establishmentId, till.id);
    expect(chain.filter((entry) => entry.entry_type === 'sale')).toHaveLength(1);
    expect(verifyChain(chain).valid).toBe(true);
  });

  test('the same key with another ticket is refused', async () => {
    const { till } = await openTill();
    const article = addArticle();
    const key = randomUUID();
    expect((await post('/sales', { lines: [line(article.id)], payments: [{ method: 'card', amount_cents: 1000 }], idempotency_key: key }, till))[0]).toBe(201);
    const [status, reply] = await post('/sales', { lines: [line(article.id, 2)], payments: [{ method: 'card', amount_cents: 2000 }], idempotency_key: key }, till);
    expect([status, String(reply.message).split(':')[0]]).toEqual([422, 'IDEMPOTENCY_KEY_REUSED']);
    expect(salesCount(till.id)).toBe(1);
  });
});

import { randomUUID } from 'node:crypto';
import { createServer, request as httpRequest, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { readChain, verifyChain } from '../journal/chain.ts';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';
import { editBehindTheService } from '../testing/sealed-rows.ts';
import { wentLiveAt } from '../routes/identity.ts';

let standin: RunningStandin;
beforeAll(async () => {
  standin = await startStandin();
});
afterAll(() => standin.close());

type Json = Record<string, unknown>;

function addArticle(fields: { price?: number | null; vat?: number | null; stock?: number | null; forSale?: boolean; archived?: boolean; sizes?: number; name?: string; ecoPart?: number } = {}) {
  const id = randomUUID();
  const at = new Date().toISOString();
  standin.db
    .prepare(
      `INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, for_sale, archived_at, eco_part_ttc_cents, created_at, updated_at)
       VALUES (?, ?, 'consumable', ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    )
    .run(id, standin.shop.establishmentId, fields.name ?? `Article ${id.slice(0, 4)}`, fields.price === undefined ? 1000 : fields.price, fields.vat === undefined ? 20 : fields.vat,
      fields.stock === undefined ? 10 : fields.stock, fields.forSale === false ? 0 : 1, fields.archived ? at : null, fields.ecoPart ?? 0, at, at);
  const sizes = Array.from({ length: fields.sizes ?? 0 }, (_, position) => {
    const sizeId = randomUUID();
    standin.db.prepare('INSERT INTO product_variants (id, product_id, position, label, stock_qty, created_at) VALUES (?, ?, ?, ?, 3, ?)').run(sizeId, id, position, `T${position}`, at);
    return sizeId;
  });
  return { id, sizes };
}

const line = (productId: string, quantity = 1, unit = 1000, extra: Json = {}) => ({ product_id: productId, product_name: 'Article', quantity, unit_ttc_cents: unit, vat_rate: 20, ...extra });

async function openTill() {
  const { sessionId, ...till } = await standin.openTill(5000);
  return { till, sessionId };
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
      pack_faults: [],
      unit_blockers: [],
      gift_card_blocker: null,
      vat_blocker: null,
    });
  });

  test('passes a ticket the catalogue can sell, a typed price included', async () => {
    const article = addArticle();
    const sized = addArticle({ sizes: 1 });
    const [, verdict] = await post('/sales/precheck', {
      lines: [line(article.id, 2), line(article.id, 1, 750, { manual_price: true }), line(sized.id, 1, 1000, { variant_id: sized.sizes[0] })],
    });
    const { vat_blocker: vatBlocker, gift_card_blocker: giftCardBlocker, ...lists } = verdict;
    expect([vatBlocker, giftCardBlocker]).toEqual([null, null]);
    expect(Object.values(lists).every((entries) => (entries as unknown[]).length === 0)).toBe(true);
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
    ['a card line above the total', [{ method: 'card', amount_cents: 1500 }], 422, 'PAYMENT_TOTAL_MISMATCH'],
    ['no payment for a total above 0', [], 422, 'PAYMENT_TOTAL_MISMATCH'],
    ['a method the service cannot record', [{ method: 'barter', amount_cents: 1000 }], 422, 'PAYMENT_METHOD_NOT_SUPPORTED'],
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

  // Two lines of 50,00 €: 100,00 € of goods.
  test.each([
    ['an operator within a 10 % cap', 10, { adjustments: [{ kind: 'manual_discount', percent: 10 }] }, 9000, null],
    ['a manual discount above the cap', 10, { adjustments: [{ kind: 'manual_discount', percent: 15 }] }, 8500, 'DISCOUNT_EXCEEDS_CAP'],
    ['line and manual discounts above the cap together', 10, { line_discount: { amount_cents: 600 }, adjustments: [{ kind: 'manual_discount', amount_cents: 500 }] }, 8900, 'DISCOUNT_EXCEEDS_CAP'],
    ['an operator who may grant none', null, { line_discount: { percent: 1 } }, 9950, 'DISCOUNT_FORBIDDEN'],
    ['an operator who may grant none, selling at full price', null, {}, 10000, null],
  ])('the service holds discounts to the operator’s ceiling: %s', async (_case, cap, discounts, total, refusal) => {
    const { till } = await openTill();
    const operator = standin.addUser('operator', { can_sell: true });
    standin.db.prepare('UPDATE memberships SET discount_max_pct = ? WHERE user_id = ?').run(cap, operator);
    const article = addArticle({ price: 5000 });
    const { line_discount, adjustments } = discounts as { line_discount?: Json; adjustments?: Json[] };
    const body = {
      lines: [line(article.id, 1, 5000, line_discount ? { line_discount } : {}), line(article.id, 1, 5000)],
      ...(adjustments ? { adjustments } : {}),
      payments: [{ method: 'card', amount_cents: total }],
      idempotency_key: randomUUID(),
    };
    const [status, reply] = await post('/sales', body, till, standin.token({ sub: operator }));
    if (refusal === null) expect([status, reply.total_ttc_cents]).toEqual([201, total]);
    else expect([status, String(reply.message).split(':')[0]]).toEqual([403, refusal]);
    expect(salesCount(till.id)).toBe(refusal === null ? 1 : 0);
  });

  // A 49,90 € lock whose price the cashier typed.
  test.each([
    ['typed at 0,01 € by an operator capped at 10 %', 10, 1, 'DISCOUNT_EXCEEDS_CAP'],
    ['typed at the 10 % allowance', 10, 4491, null],
    ['typed lower by an operator who may grant none', null, 4980, 'DISCOUNT_FORBIDDEN'],
    ['typed above the catalogue price by an operator who may grant none', null, 5500, null],
  ])('a typed price below the catalogue counts against the operator’s ceiling: %s', async (_case, cap, typed, refusal) => {
    const { till } = await openTill();
    const operator = standin.addUser('operator', { can_sell: true });
    standin.db.prepare('UPDATE memberships SET discount_max_pct = ? WHERE user_id = ?').run(cap, operator);
    const lock = addArticle({ price: 4990 });
    const body = { lines: [line(lock.id, 1, typed, { manual_price: true })], payments: [{ method: 'card', amount_cents: typed }], idempotency_key: randomUUID() };
    const [status, reply] = await post('/sales', body, till, standin.token({ sub: operator }));
    if (refusal === null) expect([status, reply.total_ttc_cents]).toEqual([201, typed]);
    else expect([status, String(reply.message).split(':')[0]]).toEqual([403, refusal]);
    expect(salesCount(till.id)).toBe(refusal === null ? 1 : 0);
  });

  test('a line at a typed price still counts in the ladder quantity of the article’s other lines', async () => {
    const { till } = await openTill();
    const article = addArticle({ price: 2000 });
    const [created, rule] = await post(`/establishments/${standin.shop.establishmentId}/price-rules`, {
      label: 'Dès 2', priority: 0, active: true, phase: 'competing',
      definition: { scope: { kind: 'products', productIds: [article.id] }, conditions: [], ladder: { measure: 'quantity', grouping: 'article', steps: [{ from: 2, effect: { kind: 'percent_off', params: { basisPoints: 1000 } } }] } },
    });
    expect(created).toBe(201);
    const { current_version_id: versionId } = standin.db.prepare('SELECT current_version_id FROM price_rules WHERE id = ?').get(rule.id) as { current_version_id: string };
    const lines = [line(article.id, 1, 1500, { manual_price: true }), line(article.id, 1, 1800, { price_rule: { version_id: versionId, list_unit_ttc_cents: 2000 } })];
    const [, verdict] = await post('/sales/precheck', { lines });
    expect(verdict.price_faults).toEqual([]);
    const [status, sale] = await post('/sales', { lines, payments: [{ method: 'card', amount_cents: 3300 }], idempotency_key: randomUUID() }, till);
    expect([status, sale.total_ttc_cents]).toEqual([201, 3300]);
  });

  test('names, rates and eco-parts are the catalogue’s: forged ones in the request are not sealed', async () => {
    const { till } = await openTill();
    const lock = addArticle({ name: 'Antivol U', price: 4990, vat: 20, ecoPart: 150 });
    const forged = line(lock.id, 2, 4990, { product_name: 'Chambre à air', vat_rate: 5.5, eco_part_unit_ttc_cents: 0, variant_label: 'XXL' });
    const [status, sale] = await post('/sales', { lines: [forged], payments: [{ method: 'card', amount_cents: 9980 }], idempotency_key: randomUUID() }, till);
    expect(status).toBe(201);
    const expected = { product_name: 'Antivol U', variant_label: null, vat_rate: 20, eco_part_ttc_cents: 300 };
    expect(sale.lines).toMatchObject([expected]);
    expect(sale.by_rate).toEqual([{ vat_rate: 20, ht_cents: 8317, vat_cents: 1663, ttc_cents: 9980 }]);
    const recorded = standin.db.prepare('SELECT product_name, variant_label, vat_rate, eco_part_ttc_cents FROM sale_lines WHERE sale_id = ?').get(sale.id);
    expect(recorded).toEqual(expected);
    const entry = readChain(standin.db, standin.shop.establishmentId, till.id).at(-1)!;
    expect(JSON.parse(entry.payload)).toMatchObject({ lines: [{ product_name: 'Antivol U', vat_rate: 20 }], by_rate: sale.by_rate, payments_by_method: [{ method: 'card', amount_cents: 9980 }] });
  });

  test('the customer must be one of this shop’s', async () => {
    const { till } = await openTill();
    const article = addArticle();
    const [, customer] = await post('/customers', { first_name: 'Jeanne', last_name: 'Vélo' });
    const elsewhere = randomUUID();
    standin.db
      .prepare("INSERT INTO establishments (id, company_id, name, currency, locale, legal_country_code, created_at) SELECT ?, company_id, 'Autre', currency, locale, legal_country_code, created_at FROM establishments WHERE id = ?")
      .run(elsewhere, standin.shop.establishmentId);
    standin.db
      .prepare("INSERT INTO records (family, id, establishment_id, version_id, data, created_at, updated_at) VALUES ('customers', ?, ?, 'v1', '{}', ?, ?)")
      .run('customer-elsewhere', elsewhere, new Date().toISOString(), new Date().toISOString());
    const sell = (customerId: string) => post('/sales', { lines: [line(article.id)], customer_id: customerId, payments: [{ method: 'card', amount_cents: 1000 }], idempotency_key: randomUUID() }, till);
    for (const forged of [randomUUID(), 'customer-elsewhere']) {
      const [status, reply] = await sell(forged);
      expect([status, String(reply.message).split(':')[0]]).toEqual([404, 'CUSTOMER_NOT_FOUND']);
    }
    expect(salesCount(till.id)).toBe(0);
    const [status, sale] = await sell(customer.id as string);
    expect(status).toBe(201);
    expect(standin.db.prepare('SELECT customer_id FROM sales WHERE id = ?').get(sale.id)).toEqual({ customer_id: customer.id });
  });

  test.each<[string, { lines?: Json[]; payments?: Json[] }, string]>([
    ['a quantity above 9,999', { lines: [{ quantity: 10_000 }] }, 'INVALID_QUANTITY: lines.0.quantity'],
    ['a unit price above 999 999,99', { lines: [{ unit_ttc_cents: 100_000_000 }] }, 'INVALID_UNIT_PRICE: lines.0.unit_ttc_cents'],
    ['a payment beyond any ticket', { payments: [{ method: 'card', amount_cents: 2 ** 53 }] }, 'INVALID_PAYMENT_AMOUNT: payments.0.amount_cents'],
  ])('refuses %s before anything is priced', async (_case, change, message) => {
    const { till } = await openTill();
    const article = addArticle();
    const body = {
      lines: (change.lines ?? [{}]).map((fields) => ({ ...line(article.id), ...fields })),
      payments: change.payments ?? [{ method: 'card', amount_cents: 1000 }],
      idempotency_key: randomUUID(),
    };
    const [status, reply] = await post('/sales', body, till);
    expect([status, reply.message]).toEqual([400, message]);
    expect(salesCount(till.id)).toBe(0);
  });

  test('a ticket whose total is 0 records with no payment, and takes its receipt number', async () => {
    const { till } = await openTill();
    const free = addArticle({ price: 0 });
    const article = addArticle({ price: 1500 });
    const sold = [
      await post('/sales', { lines: [line(free.id, 1, 0)], payments: [], idempotency_key: randomUUID() }, till),
      await post('/sales', { lines: [line(article.id, 1, 1500)], adjustments: [{ kind: 'manual_discount', percent: 100 }], payments: [], idempotency_key: randomUUID() }, till),
    ];
    expect(sold.map(([status, sale]) => [status, sale.total_ttc_cents])).toEqual([[201, 0], [201, 0]]);
    const [first, second] = sold.map(([, sale]) => sale);
    expect(Number(String(second!.receipt_number).slice(2))).toBe(Number(String(first!.receipt_number).slice(2)) + 1);
    expect(second!.day_sale_ordinal).toBe((first!.day_sale_ordinal as number) + 1);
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

describe('a recorded sale afterwards', () => {
  async function recorded(extra: Json = {}) {
    const { till } = await openTill();
    const article = addArticle({ name: 'Gourde', price: 1200 });
    const [status, sale] = await post('/sales', { lines: [line(article.id, 1, 1200)], payments: [{ method: 'card', amount_cents: 1200 }], idempotency_key: randomUUID(), ...extra }, till);
    expect(status).toBe(201);
    return { till, sale };
  }
  const patch = (path: string, body: unknown, token = standin.token()) =>
    standin.request(path, { method: 'PATCH', token, body: JSON.stringify(body) }).then(async (reply) => [reply.status, (await reply.json()) as Json] as const);
  const get = (path: string, token = standin.token()) => standin.request(path, { token }).then(async (reply) => [reply.status, (await reply.json()) as Json] as const);

  test('reads back as recorded, takes a customer of the shop and a note, and its sealed entry stays valid', async () => {
    const { till, sale } = await recorded({ note: 'Emballage cadeau', note_is_public: true });
    const [, read] = await get(`/sales/${sale.id}`);
    expect(read).toMatchObject({ id: sale.id, receipt_number: sale.receipt_number, customer_id: null, note: 'Emballage cadeau', note_is_public: true, total_ttc_cents: 1200, by_rate: sale.by_rate });
    expect(read.lines).toMatchObject([{ product_name: 'Gourde', quantity: 1, line_ttc_cents: 1200 }]);
    expect(read.payments).toEqual([{ method: 'card', payment_scheme: null, amount_cents: 1200, received_cents: null, cheque_number: null, stored_value: null, cheque_id: null }]);

    const [, customer] = await post('/customers', { first_name: 'Paul', last_name: 'Roue' });
    expect(await patch(`/sales/${sale.id}/customer`, { customer_id: randomUUID() })).toMatchObject([404, { message: expect.stringMatching(/^CUSTOMER_NOT_FOUND/) }]);
    expect(await patch(`/sales/${sale.id}/customer`, { customer_id: customer.id })).toMatchObject([200, { customer_id: customer.id }]);
    expect(await patch(`/sales/${sale.id}/note`, { note: 'Retrait samedi', note_is_public: false })).toMatchObject([200, { note: 'Retrait samedi', note_is_public: false }]);
    expect(await patch(`/sales/${sale.id}/note`, { note: null })).toMatchObject([200, { note: null, note_is_public: false }]);
    // Kept trimmed; a blank note is no note, and no note is public.
    expect(await patch(`/sales/${sale.id}/note`, { note: '  Retrait lundi \n', note_is_public: true })).toMatchObject([200, { note: 'Retrait lundi', note_is_public: true }]);
    expect(await patch(`/sales/${sale.id}/note`, { note: '   ', note_is_public: true })).toMatchObject([200, { note: null, note_is_public: false }]);
    expect(verifyChain(readChain(standin.db, standin.shop.establishmentId, till.id)).valid).toBe(true);

    const browser = standin.token({ sub: standin.addUser('operator', {}) });
    expect((await patch(`/sales/${sale.id}/note`, { note: 'x' }, browser))[0]).toBe(403);
    expect(await get(`/sales/${randomUUID()}`)).toEqual([404, { message: 'SALE_NOT_FOUND' }]);
    expect((await patch(`/sales/${randomUUID()}/customer`, { customer_id: customer.id }))[0]).toBe(404);
  });

  test('a customer’s sales come in pages, by date or total, within a period', async () => {
    const [, customer] = await post('/customers', { first_name: 'Lise', last_name: 'Selle' });
    const sales = [];
    for (let index = 0; index < 3; index += 1) sales.push((await recorded({ customer_id: customer.id })).sale);
    await recorded();
    const [status, first] = await get(`/sales/customer/${customer.id}?page=1&page_size=2`);
    expect(status).toBe(200);
    expect(first).toMatchObject({ total: 3, page: 1, page_size: 2 });
    expect((first.rows as Json[]).map((row) => row.id)).toEqual([sales[2]!.id, sales[1]!.id]);
    expect(first.rows).toMatchObject([{ receipt_number: sales[2]!.receipt_number, establishment_name: 'Boutique test', invoice_number: null, total_ttc_cents: 1200 }, {}]);
    const [, second] = await get(`/sales/customer/${customer.id}?page=2&page_size=2&sort=date&dir=asc`);
    expect((second.rows as Json[]).map((row) => row.id)).toEqual([sales[2]!.id]);
    const [, none] = await get(`/sales/customer/${customer.id}?to=2000-01-01T00:00:00Z`);
    expect(none).toMatchObject({ rows: [], total: 0, page_size: 15 });
    for (const query of ['page=0', 'page_size=500', 'sort=name', 'from=hier']) expect((await get(`/sales/customer/${customer.id}?${query}`))[0]).toBe(400);
    expect((await get(`/sales/customer/${randomUUID()}`))[0]).toBe(404);
  });
});

describe('what is sealed is what counts', () => {
  test('a recorded sale’s rows are final, and a payment edited behind the service’s back changes no closing', async () => {
    const { till, sessionId } = await openTill();
    const article = addArticle({ price: 3000 });
    const [, sale] = await post('/sales', { lines: [line(article.id, 1, 3000)], payments: [{ method: 'cash', amount_cents: 1000 }, { method: 'card', amount_cents: 2000 }], idempotency_key: randomUUID() }, till);
    const writes = [
      'UPDATE sale_payments SET amount_cents = 3000 WHERE sale_id = ? AND method = \'cash\'',
      'DELETE FROM sale_payments WHERE sale_id = ?',
      'UPDATE sale_lines SET line_ttc_cents = 1 WHERE sale_id = ?',
      'DELETE FROM sale_lines WHERE sale_id = ?',
      'UPDATE sales SET total_ttc_cents = 1 WHERE id = ?',
      'DELETE FROM sales WHERE id = ?',
    ];
    for (const sql of writes) expect(() => standin.db.prepare(sql).run(sale.id), sql).toThrow('SALE_RECORD_FINAL');

    const expectedBefore = await (await standin.request(`/sessions/${sessionId}/expected-cash`, { token: standin.token() })).json();
    editBehindTheService(standin.db, ['sale_payments'], () =>
      standin.db.prepare("UPDATE sale_payments SET amount_cents = 3000 WHERE sale_id = ? AND method = 'cash'").run(sale.id),
    );
    const expectedAfter = await (await standin.request(`/sessions/${sessionId}/expected-cash`, { token: standin.token() })).json();
    expect(expectedAfter).toEqual(expectedBefore);
    expect(expectedAfter).toMatchObject({ expected_cash_cents: 6000, cash_sales_cents: 1000, card_sales_cents: 2000 });
    const [status, closed] = await post('/sessions/close', { counted_cash_cents: 6000 }, till);
    expect([status, closed.variance_cents, closed.expected_cash_cents]).toEqual([200, 0, 6000]);
  });
});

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
    const recorded = standin.db.prepare('SELECT id, request_digest FROM sales WHERE terminal_id = ?').get(till.id) as { id: string; request_digest: string };
    expect(sale.id).toBe(recorded.id);
    expect(recorded.request_digest).toMatch(/^[0-9a-f]{64}$/);
    const chain = readChain(standin.db, standin.shop.establishmentId, till.id);
    expect(chain.filter((entry) => entry.entry_type === 'sale')).toHaveLength(1);
    expect(verifyChain(chain).valid).toBe(true);
  });

  test('the retry of a recorded sale answers its 201 while the shop is locked; a new sale is refused', async () => {
    const { till } = await openTill();
    const article = addArticle();
    const body = { lines: [line(article.id)], payments: [{ method: 'card', amount_cents: 1000 }], idempotency_key: randomUUID() };
    const [status, sale] = await post('/sales', body, till);
    expect(status).toBe(201);
    standin.db.prepare("UPDATE establishments SET operating_status = 'locked' WHERE id = ?").run(standin.shop.establishmentId);
    try {
      expect(await post('/sales', body, till)).toEqual([201, sale]);
      expect(await post('/sales', { ...body, idempotency_key: randomUUID() }, till)).toEqual([403, { message: 'ESTABLISHMENT_INACTIVE' }]);
    } finally {
      standin.db.prepare("UPDATE establishments SET operating_status = 'active' WHERE id = ?").run(standin.shop.establishmentId);
    }
    expect(salesCount(till.id)).toBe(1);
  });

  test('the same sale sent several times at once is recorded once, and every copy gets its answer', async () => {
    const { till } = await openTill();
    const article = addArticle();
    const body = { lines: [line(article.id)], payments: [{ method: 'cash', amount_cents: 1000 }], idempotency_key: randomUUID() };
    const answers = await Promise.all(Array.from({ length: 6 }, () => post('/sales', body, till)));
    expect(answers.map(([status]) => status)).toEqual(Array(6).fill(201));
    expect(new Set(answers.map(([, reply]) => JSON.stringify(reply))).size).toBe(1);
    expect(salesCount(till.id)).toBe(1);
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

describe('packs on a sale', () => {
  type Slot = { name: string; quantity: number; options: { product_id: string; price_override_cents?: number; extra_cents?: number }[] };

  function addPack(pricingMode: 'components' | 'fixed', slots: Slot[], price: number | null = null) {
    const id = randomUUID();
    const at = new Date().toISOString();
    standin.db
      .prepare(`INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, pack, created_at, updated_at) VALUES (?, ?, 'pack', ?, ?, 20, ?, ?, ?)`)
      .run(id, standin.shop.establishmentId, `Pack ${id.slice(0, 4)}`, price, JSON.stringify({ pricing_mode: pricingMode, slots }), at, at);
    return id;
  }

  const choice = (slotPosition: number, slotQuantity: number, productId: string, unit: number | null, extra: Json = {}) => ({
    slot_position: slotPosition, slot_quantity: slotQuantity, product_id: productId, product_name: 'Composant', unit_ttc_cents: unit, vat_rate: 20, ...extra,
  });

  const stockOf = (id: string) => (standin.db.prepare('SELECT stock_qty FROM products WHERE id = ?').get(id) as { stock_qty: number }).stock_qty;

  // A frame (1000) once and a tube (500) twice per pack.
  function fixedPack(price = 1500) {
    const frame = addArticle({ price: 1000, stock: 5 });
    const tube = addArticle({ price: 500, stock: 5 });
    const packId = addPack('fixed', [{ name: 'Cadre', quantity: 1, options: [{ product_id: frame.id }] }, { name: 'Chambres', quantity: 2, options: [{ product_id: tube.id }] }], price);
    const pack = { pack_product_id: packId, quantity: 2, pricing_mode: 'fixed', pack_price_cents: price, choices: [choice(0, 1, frame.id, 1000), choice(1, 2, tube.id, 500)] };
    return { frame, tube, pack };
  }

  test.each([
    {
      case: 'a fixed-price pack spread over its units by list price',
      build: () => {
        const { frame, tube, pack } = fixedPack();
        return { lines: [], packs: [pack], total: 3000, components: [[frame.id, 2, 750, 1500], [tube.id, 4, 375, 1500]], stock: [[frame.id, 3], [tube.id, 1]] };
      },
    },
    {
      case: 'a components-priced pack with a slot price and a pack discount, next to a plain line',
      build: () => {
        const saddle = addArticle({ price: 1000, stock: 5 });
        const bell = addArticle({ price: 500, stock: 5 });
        const plain = addArticle({ price: 1000, stock: 5 });
        const packId = addPack('components', [
          { name: 'Selle', quantity: 1, options: [{ product_id: saddle.id, price_override_cents: 800 }] },
          { name: 'Sonnette', quantity: 1, options: [{ product_id: bell.id }] },
        ]);
        const pack = { pack_product_id: packId, quantity: 1, pricing_mode: 'components', line_discount: { amount_cents: 300 }, choices: [choice(0, 1, saddle.id, 800), choice(1, 1, bell.id, 500)] };
        return { lines: [line(plain.id)], packs: [pack], total: 2000, components: [[saddle.id, 1, 800, 615], [bell.id, 1, 500, 385]], stock: [[saddle.id, 4], [bell.id, 4], [plain.id, 4]] };
      },
    },
  ])('records $case: its lines, stock and sealed entry', async ({ build }) => {
    const { till } = await openTill();
    const { lines, packs, total, components, stock } = build();
    const [status, sale] = await post('/sales', { lines, packs, payments: [{ method: 'card', amount_cents: total }], idempotency_key: randomUUID() }, till);
    expect(status).toBe(201);
    const [pack] = sale.packs as Json[];
    expect(sale.total_ttc_cents).toBe(total);
    expect(pack).toMatchObject({ quantity: packs[0]!.quantity, total_ttc_cents: components.reduce((sum, [, , , lineTotal]) => sum + (lineTotal as number), 0) });
    const recorded = standin.db
      .prepare('SELECT product_id, quantity, unit_ttc_cents, line_ttc_cents FROM sale_lines WHERE sale_id = ? AND sale_pack_id = ? ORDER BY position')
      .all(sale.id, pack!.id) as { product_id: string; quantity: number; unit_ttc_cents: number; line_ttc_cents: number }[];
    expect(recorded.map((row) => [row.product_id, row.quantity, row.unit_ttc_cents, row.line_ttc_cents])).toEqual(components);
    expect(stock.map(([id]) => [id, stockOf(id as string)])).toEqual(stock);
    const chain = readChain(standin.db, standin.shop.establishmentId, till.id);
    expect(chain.at(-1)).toMatchObject({ entry_type: 'sale', sale_id: sale.id, amount_total_cents: total });
    expect(verifyChain(chain).valid).toBe(true);
  });

  test.each([
    ['a pack price the catalogue no longer gives', { pack_price_cents: 1400 }, 2800, 409, 'PACK_STALE'],
    ['payments for a pack total the service does not reach', {}, 2900, 422, 'PAYMENT_TOTAL_MISMATCH'],
    ['a pack discount larger than the pack', { line_discount: { amount_cents: 5000 } }, 0, 422, 'PACK_DISCOUNT_EXCEEDS_PACK'],
    ['more packs than the shelf holds', { quantity: 3 }, 4500, 409, 'INSUFFICIENT_STOCK'],
  ])('refuses %s and records nothing', async (_case, change, paid, code, message) => {
    const { till } = await openTill();
    const { pack } = fixedPack();
    const body = { lines: [], packs: [{ ...pack, ...change }], payments: [{ method: 'card', amount_cents: paid || 1 }], idempotency_key: randomUUID() };
    const [status, reply] = await post('/sales', body, till);
    expect([status, String(reply.message).split(':')[0]]).toEqual([code, message]);
    expect(salesCount(till.id)).toBe(0);
    expect(readChain(standin.db, standin.shop.establishmentId, till.id)).toHaveLength(1);
  });

  test('the precheck names a pack whose choices no longer match its article', async () => {
    const { pack } = fixedPack();
    const other = addArticle();
    const [, verdict] = await post('/sales/precheck', { lines: [], packs: [pack, { ...pack, choices: [pack.choices[0], choice(1, 2, other.id, 1000)] }] });
    expect(verdict.pack_faults).toEqual([{ pack_index: 1 }]);
  });

  test('the precheck takes pack components as lines of their own: the shelf counts them, price faults keep the body\'s indexes', async () => {
    const { frame, tube, pack } = fixedPack();
    const plain = addArticle({ price: 1000, stock: 5 });
    const components = [{ product_id: frame.id, variant_id: null, quantity: 2 }, { product_id: tube.id, variant_id: null, quantity: 6 }];
    const [status, verdict] = await post('/sales/precheck', { lines: [...components, line(plain.id, 1, 900)], packs: [pack] });
    expect(status).toBe(200);
    expect(verdict.short).toEqual([{ product_id: tube.id, variant_id: null, available: 5 }]);
    expect(verdict.price_faults).toEqual([{ line_index: 2, expected_unit_ttc_cents: 1000, expected_rule_label: null }]);
  });
});

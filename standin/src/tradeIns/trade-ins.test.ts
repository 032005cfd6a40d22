import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { readChain } from '../journal/chain.ts';
import { dayIn } from '../priceRules/shop-clock.ts';
import { startStandin, type RunningStandin, type Json } from '../testing/fixture.ts';
import { tradeInRefusalOf } from './sale-trade-ins.ts';

let standin: RunningStandin;
beforeAll(async () => {
  standin = await startStandin();
});
afterAll(() => standin.close());

const call = (method: string, path: string, body?: unknown, { till, token }: { till?: { token: string }; token?: string } = {}) =>
  standin.call(path, { method, body, token, register: till?.token });

const addArticle = (price = 50_000) => standin.addArticle({ name: `Vélo ${randomUUID().slice(0, 4)}`, price_cents: price, stock_qty: 5 });

const openTill = () => standin.openTill(5000);

const seller = {
  seller_kind: 'private',
  full_name: 'Camille Martin',
  address_line: '3 rue des Lilas',
  postal_code: '69003',
  city: 'Lyon',
  country_code: 'FR',
  id_document_kind: 'national_id',
  id_document_number: 'X4RTBPFW4',
  id_document_issued_on: '2019-05-02',
};

let usedBike: string;
beforeAll(async () => {
  const [status, article] = await call('POST', '/trade-ins/article', { kind: 'bike', brand: 'Lapierre', model: 'Sensium 300' });
  expect(status).toBe(200);
  usedBike = article.product_id as string;
});

const tradeIn = (extra: Json = {}) => ({ product_id: usedBike, condition: 'used', value_cents: 12_000, resale_price_cents: 25_000, kind: 'bike', brand: 'Lapierre', model: 'Sensium 300', ...extra });

function saleOf(articleId: string, items: Json[], extra: Json = {}) {
  const value = items.reduce((sum, item) => sum + (item.value_cents as number), 0);
  return {
    lines: [{ product_id: articleId, product_name: 'Vélo', quantity: 1, unit_ttc_cents: 50_000, vat_rate: 20 }],
    trade_ins: items,
    trade_in_seller: seller,
    payments: [{ method: 'trade_in', amount_cents: value }, { method: 'card', amount_cents: 50_000 - value }],
    idempotency_key: randomUUID(),
    ...extra,
  };
}

describe('the article a trade-in becomes', () => {
  test('is found again by its name, and made once', async () => {
    const [, again] = await call('POST', '/trade-ins/article', { kind: 'bike', brand: 'lapierre', model: 'sensium 300' });
    expect(again).toMatchObject({ product_id: usedBike, created: false });
    const row = standin.db.prepare('SELECT condition, stock_qty, needs_completion FROM products WHERE id = ?').get(usedBike);
    expect(row).toEqual({ condition: 'used', stock_qty: null, needs_completion: 1 });
  });

  test('needs a brand or a model, and the right to buy back', async () => {
    expect(await call('POST', '/trade-ins/article', { kind: 'bike', brand: ' ', model: null })).toEqual([422, { message: 'INVALID_TRADE_IN_ARTICLE: brand or model' }]);
    const seller = standin.token({ sub: standin.addUser('operator', { can_sell: true }) });
    expect((await call('POST', '/trade-ins/article', { kind: 'bike', brand: 'B' }, { token: seller }))[0]).toBe(403);
  });
});

describe('a sale paid in part by a trade-in', () => {
  test('records the object in the register, stock and the sealed payments', async () => {
    const till = await openTill();
    const [status, sale] = await call('POST', '/sales', saleOf(addArticle(), [tradeIn({ fnuci_number: 'FC-2024-0001' })]), { till });
    expect(status).toBe(201);
    expect(sale.trade_ins).toEqual([expect.objectContaining({ no: expect.any(Number), kind: 'bike', value_cents: 12_000 })]);
    const movement = standin.db.prepare("SELECT quantity_delta, reason, unit_cost_cents FROM stock_movements WHERE product_id = ? AND source = 'trade_in'").get(usedBike);
    expect(movement).toEqual({ quantity_delta: 1, reason: 'trade_in', unit_cost_cents: 12_000 });
    const sealed = readChain(standin.db, standin.shop.establishmentId, till.id).at(-1)!;
    expect(JSON.parse(sealed.payload).payments_by_method).toEqual([{ method: 'trade_in', amount_cents: 12_000 }, { method: 'card', amount_cents: 38_000 }]);
    const seller = standin.db.prepare('SELECT full_name, id_document_number FROM trade_in_sellers WHERE sale_id = ?').get(sale.id as string);
    expect(seller).toEqual({ full_name: 'Camille Martin', id_document_number: 'X4RTBPFW4' });
  });

  test('numbers every object of the register in turn', async () => {
    const till = await openTill();
    const [, first] = await call('POST', '/sales', saleOf(addArticle(), [tradeIn({ value_cents: 1000 }), tradeIn({ value_cents: 2000, serial_number: 'WTU-88' })]), { till });
    const numbers = (first.trade_ins as { no: number }[]).map((entry) => entry.no);
    expect(numbers[1]).toBe(numbers[0]! + 1);
  });

  test.for([
    ['eleven objects', (article: string) => saleOf(article, Array.from({ length: 11 }, () => tradeIn({ value_cents: 100 }))), 400, 'INVALID_TRADE_IN'],
    ['two objects with one marking number', (article: string) => saleOf(article, [tradeIn({ fnuci_number: 'FC-1' }), tradeIn({ fnuci_number: 'fc-1' })]), 409, 'TRADE_IN_DUPLICATE_IN_TICKET: fnuci_number'],
    ['objects worth more than the ticket', (article: string) => ({ ...saleOf(article, [tradeIn({ value_cents: 60_000 })]), payments: [{ method: 'trade_in', amount_cents: 50_000 }] }), 422, 'TRADE_IN_EXCEEDS_TOTAL: 60000 for 50000'],
    ['no seller', (article: string) => ({ ...saleOf(article, [tradeIn()]), trade_in_seller: undefined }), 422, 'TRADE_IN_SELLER_REQUIRED'],
    ['a seller without the identity document France asks for', (article: string) => ({ ...saleOf(article, [tradeIn()]), trade_in_seller: { ...seller, id_document_number: null } }), 422, 'TRADE_IN_SELLER_INCOMPLETE: id_document_number'],
    ['a document issued before birth', (article: string) => ({ ...saleOf(article, [tradeIn()]), trade_in_seller: { ...seller, birth_date: '2020-01-01' } }), 422, 'TRADE_IN_SELLER_INCOMPLETE: id_document_issued_on'],
    ['an article of another shop', (article: string) => saleOf(article, [tradeIn({ product_id: 'elsewhere' })]), 422, 'INVALID_TRADE_IN_ARTICLE: elsewhere'],
    ['a trade-in payment without a trade-in', (article: string) => ({ ...saleOf(article, []), trade_ins: undefined, trade_in_seller: undefined, payments: [{ method: 'trade_in', amount_cents: 1000 }, { method: 'card', amount_cents: 49_000 }] }), 422, 'PAYMENT_METHOD_SERVER_ONLY: trade_in'],
    ['a trade-in payment above the value', (article: string) => ({ ...saleOf(article, [tradeIn()]), payments: [{ method: 'trade_in', amount_cents: 15_000 }, { method: 'card', amount_cents: 35_000 }] }), 422, 'PAYMENT_METHOD_SERVER_ONLY: trade_in pays 12000, not 15000'],
  ] as const)('refuses %s and records nothing', async ([, body, status, message]) => {
    const till = await openTill();
    const [answered, reply] = await call('POST', '/sales', body(addArticle()), { till });
    expect([answered, (reply.message as string).startsWith('INVALID_TRADE_IN') && status === 400 ? 'INVALID_TRADE_IN' : reply.message]).toEqual([status, message]);
    expect(standin.db.prepare('SELECT count(*) AS n FROM sales WHERE terminal_id = ?').get(till.id)).toEqual({ n: 0 });
  });

  test('needs the right to buy back, before any other check', async () => {
    const till = await openTill();
    const cashier = standin.token({ sub: standin.addUser('operator', { can_sell: true }) });
    expect(await call('POST', '/sales', { ...saleOf(addArticle(), [tradeIn()]), trade_in_seller: undefined }, { till, token: cashier })).toEqual([403, { message: 'TRADE_IN_FORBIDDEN' }]);
  });

  test('is refused in a training twin', () => {
    const twin = randomUUID();
    standin.db
      .prepare('INSERT INTO establishments (id, company_id, name, currency, locale, legal_country_code, created_at, training_twin_of) SELECT ?, company_id, name, currency, locale, legal_country_code, created_at, id FROM establishments WHERE id = ?')
      .run(twin, standin.shop.establishmentId);
    expect(tradeInRefusalOf(standin.db, twin, { trade_ins: [tradeIn() as never], trade_in_seller: seller as never }, 50_000, new Date())?.code).toBe('TRADE_IN_TRAINING');
  });

  test('the precheck names the blocking object among those sent', async () => {
    const [status, verdict] = await call('POST', '/sales/precheck', { ...saleOf(addArticle(), [tradeIn({ serial_number: 'S-1' }), tradeIn({ serial_number: 's-1' })]), payments: undefined, idempotency_key: undefined });
    expect(status).toBe(200);
    expect(verdict.trade_in_blocker).toEqual({ code: 'TRADE_IN_DUPLICATE_IN_TICKET', ordinal: 2 });
    const [, clear] = await call('POST', '/sales/precheck', { lines: saleOf(addArticle(), []).lines, trade_ins: [tradeIn()], trade_in_seller: seller });
    expect(clear.trade_in_blocker).toBeNull();
  });
});

describe('the register', () => {
  // The register files entries by the shop's day, which is not the UTC one around midnight.
  const today = dayIn(new Date(), 'Europe/Paris');
  const period = `from_day=${today}&to_day=${today}`;
  let receipt: string;
  beforeAll(async () => {
    const till = await openTill();
    const [, sale] = await call('POST', '/sales', saleOf(addArticle(), [tradeIn({ brand: 'Moustache', model: 'Samedi 27', serial_number: 'MOU-777', value_cents: 3000 })]), { till });
    receipt = sale.receipt_number as string;
  });

  test('finds an entry by its serial, its seller or its sale, and pages through the period', async () => {
    const [, found] = await call('GET', `/trade-ins/register?${period}&q=mou-777`);
    expect(found.entries).toEqual([
      expect.objectContaining({ object: expect.objectContaining({ brand: 'Moustache', serial_number: 'MOU-777' }), seller: { name: 'Camille Martin', identity_erased: false }, value_cents: 3000, sale: expect.objectContaining({ receipt_number: receipt }), attestation: 'unsigned' }),
    ]);
    const [, first] = await call('GET', `/trade-ins/register?${period}&limit=2&sort=value&dir=asc`);
    const [, second] = await call('GET', `/trade-ins/register?${period}&limit=2&sort=value&dir=asc&cursor=${first.next_cursor as number}`);
    const values = [...(first.entries as { value_cents: number }[]), ...(second.entries as { value_cents: number }[])].map((entry) => entry.value_cents);
    expect(values).toEqual([...values].sort((a, b) => a - b));
    expect(first.next_cursor).toBe(2);
  });

  test('shows an erased identity as erased', async () => {
    const [, found] = await call('GET', `/trade-ins/register?${period}&q=MOU-777`);
    const id = (found.entries as { id: string }[])[0]!.id;
    standin.db.prepare("UPDATE trade_in_sellers SET identity_erased_at = '2036-01-01' WHERE id = (SELECT seller_id FROM trade_ins WHERE id = ?)").run(id);
    expect((await call('GET', `/trade-ins/register/${id}`))[1]).toMatchObject({ seller: { name: null, identity_erased: true }, attestation: 'erased' });
    expect((await call('GET', `/trade-ins/register?${period}&q=MOU-777&unsigned=true`))[1].entries).toEqual([]);
  });

  test.for([
    ['no period', ''],
    ['a period of 1101 days', 'from_day=2024-01-01&to_day=2027-01-05'],
    ['an end before the start', 'from_day=2026-02-02&to_day=2026-02-01'],
    ['a cursor of 0', `${period}&cursor=0`],
    ['a limit of 201', `${period}&limit=201`],
    ['an unknown sort', `${period}&sort=price`],
  ])('refuses %s', async ([, query]) => {
    expect((await call('GET', `/trade-ins/register?${query}`))[0]).toBe(400);
  });

  test('is the owner\'s to read', async () => {
    const cashier = standin.token({ sub: standin.addUser('operator', { can_sell: true, can_trade_in: true }) });
    expect((await call('GET', `/trade-ins/register?${period}`, undefined, { token: cashier }))[0]).toBe(403);
  });

  test('exports the period as a CSV file and a PDF by address', async () => {
    const [status, csv] = await call('GET', `/trade-ins/register/export?${period}&format=csv`);
    expect(status).toBe(200);
    const text = Buffer.from(await (await fetch(csv.url as string)).arrayBuffer()).toString('utf8');
    expect(text.split('\r\n')[0]).toBe('\uFEFFN°;Date;Objet;Marque;Modèle;N° de série;Marquage;Vendeur;Valeur;Ticket;Attestation');
    expect(text).toContain(`;bike;Moustache;Samedi 27;MOU-777;;Identité effacée;30,00;${receipt};Effacée`);
    const [, pdf] = await call('GET', `/trade-ins/register/export?${period}&format=pdf`);
    expect((await (await fetch(pdf.url as string)).arrayBuffer()).byteLength).toBeGreaterThan(200);
  });
});

import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';
import { nextDocumentNumber } from './store.ts';

type Json = Record<string, any>;
type Till = { id: string; token: string };

let standin: RunningStandin;
let clock = new Date('2026-12-14T09:00:00Z');
let article = '';
let till: Till;
let shop = '';
let base = '';

beforeAll(async () => {
  standin = await startStandin({ now: () => clock, settings: { testRoutes: true } });
  shop = standin.shop.establishmentId;
  base = `/establishments/${shop}/invoices`;
  article = randomUUID();
  standin.db
    .prepare(`INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, created_at, updated_at) VALUES (?, ?, 'consumable', 'Pneu', 1200, 20, NULL, ?, ?)`)
    .run(article, shop, clock.toISOString(), clock.toISOString());
  till = standin.addRegister('Caisse factures');
  expect((await call('/sessions/open', { body: { opening_float_cents: 0 }, till }))[0]).toBe(201);
});
afterAll(() => standin.close());

async function call(path: string, init: { body?: unknown; method?: string; till?: Till; token?: string } = {}): Promise<[number, Json]> {
  const reply = await standin.request(path, {
    method: init.method ?? (init.body === undefined ? 'GET' : 'POST'),
    token: init.token ?? standin.token(),
    headers: init.till ? { 'X-Register': init.till.token } : {},
    ...(init.body === undefined ? {} : { body: JSON.stringify(init.body) }),
  });
  const text = await reply.text();
  return [reply.status, text ? (JSON.parse(text) as Json) : {}];
}
const post = (path: string, body: unknown = {}) => call(path, { body });
const refusal = ([status, body]: [number, Json]) => [status, String(body.message).split(':')[0]];

async function customer(fields: Json): Promise<string> {
  const [status, made] = await post('/customers', fields);
  expect(status).toBe(201);
  return made.id as string;
}

/** A sale of `units` tyres at 12 € for the customer, paid as given (in cash by default). */
async function sell(customerId: string | null, units = 2, payments?: Json[]): Promise<string> {
  const [status, sale] = await call('/sales', {
    till,
    body: {
      lines: [{ product_id: article, product_name: 'Pneu', quantity: units, unit_ttc_cents: 1200, vat_rate: 20 }],
      payments: payments ?? [{ method: 'cash', amount_cents: 1200 * units }],
      idempotency_key: randomUUID(),
    },
  });
  expect([status, sale.message]).toEqual([201, undefined]);
  if (customerId) expect((await call(`/sales/${sale.id}/customer`, { method: 'PATCH', body: { customer_id: customerId } }))[0]).toBe(200);
  return sale.id as string;
}

const issue = (saleId: string, body?: unknown) => call(`${base}/for-sale/${saleId}`, { method: 'POST', ...(body === undefined ? {} : { body }) });

describe('issuing a sale’s invoice', () => {
  test('freezes the service’s own figures, numbers it, and the sale record and the detail read it', async () => {
    const jeanne = await customer({ first_name: 'Jeanne', last_name: 'Vélo', email: 'jeanne@example.test', phone: '0600000000' });
    const saleId = await sell(jeanne, 3);
    const [status, invoice] = await issue(saleId);
    expect(status).toBe(201);
    expect(invoice).toMatchObject({
      doc_type: 'invoice',
      source: 'caisse',
      sale_id: saleId,
      customer_snapshot: { full_name: 'Jeanne Vélo', email: 'jeanne@example.test', company_name: null },
      lines_snapshot: [{ product_name: 'Pneu', quantity: 3, line_ttc_cents: 3600 }],
      total_ttc_cents: 3600,
      total_ht_cents: 3000,
      total_vat_cents: 600,
      payment_methods: ['cash'],
      operator_first_name: 'Test',
      pdf_status: 'pending',
      pdf_url: null,
      outdated_reasons: [],
      list_status: 'standing',
      cancelled_by_number: null,
    });
    expect(invoice.number).toMatch(/^FA-2026-\d{6}$/);

    // The customer's record changes afterwards: the invoice keeps what it said.
    const version = (await call(`/customers/${jeanne}`))[1].version_id;
    expect((await call(`/customers/${jeanne}`, { method: 'PATCH', body: { last_name: 'Roue', email: 'autre@example.test', expected_version_id: version } }))[0]).toBe(200);
    expect((await call(`${base}/${invoice.id}`))[1].customer_snapshot).toMatchObject({ full_name: 'Jeanne Vélo', email: 'jeanne@example.test' });

    const [, sale] = await call(`/sales/${saleId}`);
    expect(sale.invoice).toMatchObject({ id: invoice.id, number: invoice.number, pdf_status: 'pending', pdf_url: null, outdated_reasons: [] });
  });

  test('refusals: no customer, already issued, a sale of another shop, a company to confirm', async () => {
    expect(refusal(await issue(await sell(null)))).toEqual([422, 'SALE_HAS_NO_CUSTOMER']);
    const saleId = await sell(await customer({ first_name: 'Paul', email: 'paul@example.test' }));
    expect((await issue(saleId))[0]).toBe(201);
    expect(refusal(await issue(saleId))).toEqual([409, 'INVOICE_ALREADY_ISSUED']);
    expect(refusal(await issue(randomUUID()))).toEqual([404, 'SALE_NOT_FOUND']);
    // Another shop's path is refused before anything is read.
    expect(refusal(await call(`/establishments/${randomUUID()}/invoices/for-sale/${saleId}`, { method: 'POST' }))).toEqual([404, 'ESTABLISHMENT_NOT_FOUND']);
  });

  test('needs the invoicing right, reading included', async () => {
    const saleId = await sell(await customer({ first_name: 'Lise', email: 'lise@example.test' }));
    const [, invoice] = await issue(saleId);
    const seller = standin.token({ sub: standin.addUser('operator', { can_sell: true }) });
    const biller = standin.token({ sub: standin.addUser('operator', { can_issue_invoice: true }) });
    expect(refusal(await call(`${base}/${invoice.id}`, { token: seller }))).toEqual([403, 'PERMISSION_DENIED']);
    expect(refusal(await call(`${base}/${invoice.id}/credit-note`, { method: 'POST', token: seller }))).toEqual([403, 'PERMISSION_DENIED']);
    expect((await call(`${base}/${invoice.id}`, { token: biller }))[0]).toBe(200);
  });

  test('numbers run without gaps per shop and kind; a training shop’s carry the entry mark', () => {
    const db = standin.db;
    const other = randomUUID();
    const twin = randomUUID();
    const { company_id } = db.prepare('SELECT company_id FROM establishments WHERE id = ?').get(shop) as { company_id: string };
    const insert = db.prepare(`INSERT INTO establishments (id, company_id, name, currency, locale, legal_country_code, training_twin_of, created_at) VALUES (?, ?, ?, 'EUR', 'fr', 'FR', ?, ?)`);
    insert.run(other, company_id, 'Autre', null, clock.toISOString());
    insert.run(twin, company_id, 'Formation', other, clock.toISOString());
    expect([
      nextDocumentNumber(db, other, 'FA', 2026),
      nextDocumentNumber(db, other, 'FA', 2026),
      nextDocumentNumber(db, other, 'AV', 2026),
      nextDocumentNumber(db, twin, 'FA', 2026),
      nextDocumentNumber(db, other, 'FA', 2027),
      nextDocumentNumber(db, other, 'FA', 2026),
    ]).toEqual(['FA-2026-000001', 'FA-2026-000002', 'AV-2026-000001', 'ENT-FA-2026-000001', 'FA-2027-000001', 'FA-2026-000003']);
  });
});

describe('the chain: credit notes and replacements', () => {
  test('a credit note cancels the invoice; the replacement carries the current figures and the customer may change between', async () => {
    const first = await customer({ first_name: 'Marc', email: 'marc@example.test' });
    const second = await customer({ company_name: 'Atelier Roue SARL', customer_type: 'company', email: 'compta@roue.test' });
    const saleId = await sell(first, 2);
    const [, invoice] = await issue(saleId);

    expect(refusal(await call(`${base}/for-sale/${saleId}/replacement`, { method: 'POST' }))).toEqual([409, 'INVOICE_NOT_CANCELLED']);
    expect(refusal(await call(`/sales/${saleId}/customer`, { method: 'PATCH', body: { customer_id: second } }))).toEqual([409, 'SALE_CUSTOMER_INVOICED']);

    const [creditStatus, credit] = await call(`${base}/${invoice.id}/credit-note`, { method: 'POST' });
    expect(creditStatus).toBe(201);
    expect(credit).toMatchObject({ doc_type: 'credit_note', total_ttc_cents: 2400, corrects_invoice_id: invoice.id, corrects_number: invoice.number, list_status: 'credit_note', customer_snapshot: { full_name: 'Marc' } });
    expect(credit.number).toMatch(/^AV-2026-\d{6}$/);
    expect(refusal(await call(`${base}/${invoice.id}/credit-note`, { method: 'POST' }))).toEqual([409, 'INVOICE_ALREADY_CANCELLED']);
    expect(refusal(await call(`${base}/${credit.id}/credit-note`, { method: 'POST' }))).toEqual([409, 'INVOICE_IS_CREDIT_NOTE']);
    expect((await call(`${base}/${invoice.id}`))[1]).toMatchObject({ list_status: 'cancelled', cancelled_by_id: credit.id, cancelled_by_number: credit.number });
    expect(refusal(await issue(saleId))).toEqual([409, 'INVOICE_ALREADY_ISSUED']);

    // Once cancelled, the sale may name another customer; the cancelled invoice then reads as naming the wrong one.
    expect((await call(`/sales/${saleId}/customer`, { method: 'PATCH', body: { customer_id: second } }))[0]).toBe(200);
    expect((await call(`/sales/${saleId}`))[1].invoice).toMatchObject({ id: invoice.id, cancelled_by_number: credit.number, outdated_reasons: ['customer'] });

    const [replacedStatus, replacement] = await call(`${base}/for-sale/${saleId}/replacement`, { method: 'POST' });
    expect(replacedStatus).toBe(201);
    expect(replacement).toMatchObject({ corrects_invoice_id: invoice.id, corrects_number: invoice.number, list_status: 'replacement', customer_snapshot: { company_name: 'Atelier Roue SARL' }, outdated_reasons: [] });
    expect((await call(`${base}/${invoice.id}`))[1]).toMatchObject({ list_status: 'replaced', replaced_by_id: replacement.id, replaced_by_number: replacement.number });
    expect(refusal(await call(`${base}/for-sale/${saleId}/replacement`, { method: 'POST' }))).toEqual([409, 'INVOICE_ALREADY_REPLACED']);
    expect((await call(`/sales/${saleId}`))[1].invoice).toMatchObject({ id: replacement.id, corrects_number: invoice.number });
  });

  test('a payment correction marks the standing invoice outdated, once', async () => {
    const saleId = await sell(await customer({ first_name: 'Nina', email: 'nina@example.test' }), 2);
    const [, invoice] = await issue(saleId);
    for (const method of ['card', 'cash']) {
      const [status] = await call(`/sales/${saleId}/payments`, { till, body: { payments: [{ method, amount_cents: 2400 }], idempotency_key: randomUUID() } });
      expect(status).toBe(201);
    }
    expect((await call(`${base}/${invoice.id}`))[1].outdated_reasons).toEqual(['payments']);
    expect((await call(`/sales/${saleId}`))[1].invoice.outdated_reasons).toEqual(['payments']);
  });
});

describe('the PDF', () => {
  test('is pending a moment, then done with a signed address that needs no token; held or failed gives no file until drawn again', async () => {
    const saleId = await sell(await customer({ first_name: 'Léa', email: 'lea@example.test' }));
    const [, invoice] = await issue(saleId);
    expect(refusal(await call(`${base}/${invoice.id}/pdf`))).toEqual([409, 'DOCUMENT_PDF_NOT_READY']);

    clock = new Date(clock.getTime() + 5_000);
    const [, ready] = await call(`${base}/${invoice.id}`);
    expect(ready.pdf_status).toBe('done');
    for (const path of ['pdf', 'pdf/preview']) {
      const [status, { url }] = await call(`${base}/${invoice.id}/${path}`);
      expect(status).toBe(200);
      const file = await fetch(url as string);
      expect([file.status, file.headers.get('content-type')]).toEqual([200, 'application/pdf']);
      expect(Buffer.from(await file.arrayBuffer()).subarray(0, 5).toString()).toBe('%PDF-');
    }

    expect((await post(`/testing/invoices/${invoice.id}/pdf`, { pdf_status: 'failed' }))[1]).toMatchObject({ pdf_status: 'failed', pdf_url: null });
    expect(refusal(await call(`${base}/${invoice.id}/pdf`))).toEqual([409, 'DOCUMENT_PDF_FAILED']);
    expect((await post(`${base}/${invoice.id}/retrigger-pdf`))[1].pdf_status).toBe('pending');
    clock = new Date(clock.getTime() + 5_000);
    expect((await call(`/sales/${saleId}`))[1].invoice).toMatchObject({ pdf_status: 'done', pdf_url: expect.stringMatching(/^http:\/\/localhost:\d+\/files\//) });

    await post(`/testing/invoices/${invoice.id}/pdf`, { pdf_status: 'pending' });
    clock = new Date(clock.getTime() + 60_000);
    expect((await call(`${base}/${invoice.id}`))[1].pdf_status).toBe('pending');
  });
});

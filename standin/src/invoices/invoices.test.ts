import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { startStandin, type RunningStandin, type JsonCall, type Json } from '../testing/fixture.ts';
import { seedRentalOrders } from '../rental/orders.ts';
import { seedInvoiceDemo } from './demo-seed.ts';
import { nextDocumentNumber } from './store.ts';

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
  article = standin.addArticle({ name: 'Pneu', price_cents: 1200 }, clock.toISOString());
  till = standin.addRegister('Caisse factures');
  expect((await call('/sessions/open', { body: { opening_float_cents: 0 }, till }))[0]).toBe(201);
});
afterAll(() => standin.close());

const call = (path: string, { till, ...init }: JsonCall & { till?: Till } = {}) => standin.call(path, { ...init, register: till?.token });
const post = (path: string, body: unknown = {}) => call(path, { body });
const refusal = ([status, body]: [number, Json]) => [status, String(body.message).split(':')[0]];

async function customer(fields: Json): Promise<string> {
  const [status, made] = await post('/customers', fields);
  expect(status).toBe(201);
  return made.id as string;
}

const saleBody = (units: number, payments?: Json[], extra: Json = {}) => ({
  lines: [{ product_id: article, product_name: 'Pneu', quantity: units, unit_ttc_cents: 1200, vat_rate: 20 }],
  payments: payments ?? [{ method: 'cash', amount_cents: 1200 * units }],
  idempotency_key: randomUUID(),
  ...extra,
});

/** A sale of `units` tyres at 12 € for the customer, paid as given (in cash by default); `extra` adds to its body. */
async function sell(customerId: string | null, units = 2, payments?: Json[], extra?: Json): Promise<string> {
  const [status, sale] = await call('/sales', { till, body: saleBody(units, payments, extra) });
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
    const mailer = standin.token({ sub: standin.addUser('operator', { can_email_documents: true }) });
    expect(refusal(await call(`/invoices/${invoice.id}/email`, { method: 'POST', token: mailer }))).toEqual([403, 'PERMISSION_DENIED']);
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
  test('a unit correction marks the invoice with the unit it still names', async () => {
    const bike = randomUUID();
    const now = clock.toISOString();
    standin.db
      .prepare(`INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, for_sale, tracks_units, created_at, updated_at) VALUES (?, ?, 'consumable', 'Vélo', 90000, 20, NULL, 1, 1, ?, ?)`)
      .run(bike, shop, now, now);
    const unit = (serial: string) => {
      const id = randomUUID();
      standin.db.prepare("INSERT INTO tracked_items (id, establishment_id, product_id, serial_number, state, created_at) VALUES (?, ?, ?, ?, 'in_stock', ?)").run(id, shop, bike, serial, now);
      return id;
    };
    const [sold, spare] = [unit('SN-OLD-1'), unit('SN-NEW-2')];
    const [, sale] = await call('/sales', {
      till,
      body: { lines: [{ product_id: bike, product_name: 'Vélo', quantity: 1, unit_ttc_cents: 90000, vat_rate: 20, tracked_item_ids: [sold] }], payments: [{ method: 'card', amount_cents: 90000 }], idempotency_key: randomUUID() },
    });
    await call(`/sales/${sale.id}/customer`, { method: 'PATCH', body: { customer_id: await customer({ first_name: 'Yves', email: 'yves@example.test' }) } });
    const [, invoice] = await issue(sale.id);
    const saleLineUnitId = (await call(`/sales/${sale.id}`))[1].lines[0].units[0].id;
    expect((await call(`/sales/${sale.id}/units`, { till, body: { corrections: [{ sale_line_unit_id: saleLineUnitId, tracked_item_id: spare }] } }))[0]).toBe(200);
    expect((await call(`${base}/${invoice.id}`))[1].outdated_reasons).toEqual(['SN-OLD-1']);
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

describe('the list', () => {
  test('filters, facets, sorts and pages the documents, and reads refunds into the status', async () => {
    clock = new Date('2026-12-20T09:00:00Z');
    const from = clock.toISOString();
    const operator = standin.addUser('operator', { can_issue_invoice: true, can_sell: true, can_refund: true });
    const asOperator = standin.token({ sub: operator });
    const zoe = await customer({ first_name: 'Zoé', last_name: 'Arc', email: 'zoe@example.test', phone: '06 11 22 33 44' });
    const bob = await customer({ company_name: 'Bob Cycles', customer_type: 'company', email: 'bob@cycles.test' });

    const at = (minutes: number) => (clock = new Date(Date.parse(from) + minutes * 60_000));
    at(0);
    const cash = await sell(zoe, 1);
    const [, cashInvoice] = await issue(cash);
    at(10);
    const card = await sell(bob, 3, [{ method: 'card', amount_cents: 3600 }]);
    const [, cardInvoice] = await call(`${base}/for-sale/${card}`, { method: 'POST', token: asOperator });
    at(20);
    const [, credit] = await call(`${base}/${cashInvoice.id}/credit-note`, { method: 'POST' });
    at(30);
    const refunded = await sell(zoe, 2);
    const [, refundedInvoice] = await issue(refunded);
    const entryId = (standin.db.prepare('SELECT journal_entry_id FROM sales WHERE id = ?').get(refunded) as { journal_entry_id: string }).journal_entry_id;
    const lineId = (standin.db.prepare('SELECT id FROM sale_lines WHERE sale_id = ?').get(refunded) as { id: string }).id;
    expect((await call(`/sale/${entryId}/refund`, { till, body: { mode: 'cash_back', lines: [{ sale_line_id: lineId, quantity: 1 }] } }))[0]).toBe(201);

    const list = async (params: string) => {
      const [status, reply] = await call(`${base}?from=${from}&${params}`);
      expect(status, JSON.stringify(reply)).toBe(200);
      return reply;
    };
    const numbers = async (params: string) => (await list(params)).rows.map((row: Json) => row.number);

    const all = await list('');
    expect(all.total).toBe(4);
    expect(all.rows.map((row: Json) => [row.number, row.list_status])).toEqual([
      [refundedInvoice.number, 'partially_refunded'],
      [credit.number, 'credit_note'],
      [cardInvoice.number, 'standing'],
      [cashInvoice.number, 'cancelled'],
    ]);
    expect(all.facets.customers.map((entry: Json) => entry.name)).toEqual(['Bob Cycles', 'Zoé Arc']);
    expect(all.facets.operators.map((entry: Json) => entry.id).sort()).toEqual([operator, standin.shop.ownerId].sort());
    expect(all.facets.customers_truncated).toBe(false);

    expect(await numbers('sort=amount&dir=asc')).toEqual([credit.number, cashInvoice.number, refundedInvoice.number, cardInvoice.number]);
    expect(await numbers('sort=customer&dir=asc')).toEqual([cardInvoice.number, cashInvoice.number, credit.number, refundedInvoice.number]);
    expect(await numbers('sort=date&dir=asc&limit=2&offset=1')).toEqual([cardInvoice.number, credit.number]);
    expect(await numbers('status=cancelled,credit_note')).toEqual([credit.number, cashInvoice.number]);
    expect(await numbers('method=card')).toEqual([cardInvoice.number]);
    expect(await numbers(`operator=${operator}`)).toEqual([cardInvoice.number]);
    expect(await numbers('origin=rental')).toEqual([]);
    expect(await numbers('source=caisse&origin=counter')).toHaveLength(4);
    expect(await numbers(`to=${new Date(Date.parse(from) + 15 * 60_000).toISOString()}&sort=date&dir=asc`)).toEqual([cashInvoice.number, cardInvoice.number]);

    // The customer facet still offers the other customer once one is chosen; the operator facet follows the customer.
    const forBob = await list(`customer=${bob}`);
    expect([forBob.total, forBob.facets.customers.length, forBob.facets.operators.map((entry: Json) => entry.id)]).toEqual([1, 2, [operator]]);

    for (const [q, expected] of [
      [cardInvoice.number.toLowerCase(), [cardInvoice.number]],
      ['bob@cycles', [cardInvoice.number]],
      ['0611 2233', [refundedInvoice.number, credit.number, cashInvoice.number]],
      ['zoé arc', [refundedInvoice.number, credit.number, cashInvoice.number]],
      [`ENT-${cardInvoice.number}`, []],
    ] as const) {
      expect(await numbers(`q=${encodeURIComponent(q)}`), q).toEqual(expected);
    }

    for (const bad of ['sort=price', 'dir=up', 'status=paid', 'limit=0', 'limit=201', 'origin=web', 'from=yesterday']) {
      expect(refusal(await call(`${base}?${bad}`)), bad).toEqual([400, 'INVALID_INVOICE_QUERY']);
    }
  });

  test('the customer’s sales name the invoice that stands for each', async () => {
    const ana = await customer({ first_name: 'Ana', email: 'ana@example.test' });
    const saleId = await sell(ana);
    const [, invoice] = await issue(saleId);
    const invoiceNumber = async () => ((await call(`/sales/customer/${ana}`))[1].rows as Json[]).find((row) => row.id === saleId)!.invoice_number;
    expect(await invoiceNumber()).toBe(invoice.number);
    await call(`${base}/${invoice.id}/credit-note`, { method: 'POST' });
    const [, replacement] = await call(`${base}/for-sale/${saleId}/replacement`, { method: 'POST' });
    expect(await invoiceNumber()).toBe(replacement.number);
  });
});

describe('e-mailing an invoice', () => {
  test('goes to the address the document names, once it can be sent as it is, and the invoice shows its last send', async () => {
    const mia = await customer({ first_name: 'Mia', email: 'mia@example.test' });
    const saleId = await sell(mia);
    const [, invoice] = await issue(saleId);
    const email = `/invoices/${invoice.id}/email`;
    expect(refusal(await post(email))).toEqual([409, 'DOCUMENT_PDF_NOT_READY']);
    await post(`/testing/invoices/${invoice.id}/pdf`, { pdf_status: 'failed' });
    expect(refusal(await post(email))).toEqual([409, 'DOCUMENT_PDF_FAILED']);
    await post(`${base}/${invoice.id}/retrigger-pdf`);
    clock = new Date(clock.getTime() + 5_000);

    // The customer's record moves on; the document still goes where it says.
    const version = (await call(`/customers/${mia}`))[1].version_id;
    await call(`/customers/${mia}`, { method: 'PATCH', body: { email: 'new@example.test', expected_version_id: version } });
    expect((await call(`${email}/draft`))[1]).toMatchObject({ to: 'mia@example.test', preview_html: expect.stringContaining(invoice.number) });
    const [status, sent] = await post(email, { subject: 'Votre facture', message: 'Merci' });
    expect([status, sent.recipient, sent.duplicate]).toEqual([201, 'mia@example.test', false]);
    expect((await post(email))[1].duplicate).toBe(true);

    clock = new Date(clock.getTime() + 60_000);
    expect((await call(`${base}/${invoice.id}`))[1]).toMatchObject({ last_email_status: 'delivered', last_email_sent_at: sent.created_at ?? expect.any(String) });

    await call(`/sales/${saleId}/payments`, { till, body: { payments: [{ method: 'card', amount_cents: 2400 }], idempotency_key: randomUUID() } });
    expect(refusal(await post(email))).toEqual([409, 'DOCUMENT_OUTDATED']);
  });

  test('a document naming no address is refused after its other checks', async () => {
    const saleId = await sell(await customer({ first_name: 'Hugo' }));
    const [, invoice] = await issue(saleId);
    expect(refusal(await post(`/invoices/${invoice.id}/email`))).toEqual([409, 'DOCUMENT_PDF_NOT_READY']);
    clock = new Date(clock.getTime() + 5_000);
    expect(refusal(await post(`/invoices/${invoice.id}/email`))).toEqual([422, 'CUSTOMER_HAS_NO_EMAIL']);
  });
});

describe('booking payments and platform invoices', () => {
  let seeded: ReturnType<typeof seedInvoiceDemo>;
  let booking = '';
  beforeAll(async () => {
    // The payments name the shop's first individual with an e-mail and its first company.
    seeded = seedInvoiceDemo(standin.db, shop, clock.toISOString());
    booking = `${base}/booking-payments`;
  });

  const block = async (index: number) => call(`${booking}/by-entry/${seeded.entryIds[index]}`);
  const issueFor = (index: number, body: unknown) => call(`${booking}/${seeded.paymentIds[index]}`, { method: 'POST', body });

  test('each state of a payment gives its blocker, and an invoiceable one is invoiced once', async () => {
    const expected = [null, null, 'BOOKING_HAS_NO_CUSTOMER', 'INVOICE_ISSUED_BY_PLATFORM', 'BOOKING_PAYMENT_COLLECTED_AT_COUNTER', 'BOOKING_PAYMENT_CANCELLED', 'BOOKING_PAYMENT_HAS_NO_VAT_RATE', 'BOOKING_PAYMENT_AMOUNTS_INCONSISTENT', 'BOOKING_PAYMENT_NOT_INVOICEABLE'];
    for (const [index, blocker] of expected.entries()) {
      const [status, reply] = await block(index);
      expect([status, reply.eligibility?.blocker]).toEqual([200, blocker]);
      if (blocker) expect(refusal(await issueFor(index, { company_acknowledged: true }))[1]).toBe(blocker);
    }

    expect(refusal(await issueFor(0, {}))).toEqual([400, 'INVALID_BOOKING_PAYMENT_INVOICE_BODY']);
    const [status, invoice] = await issueFor(0, { company_acknowledged: false });
    expect(status).toBe(201);
    expect(invoice).toMatchObject({ sale_id: null, booking_payment: { journal_entry_id: seeded.entryIds[0] }, total_ttc_cents: 9000, total_ht_cents: 7500, total_vat_cents: 1500, lines_snapshot: [{ product_name: 'Location VTT — 2 jours', quantity: 1 }] });
    expect((await block(0))[1]).toMatchObject({ invoice: { id: invoice.id }, eligibility: { blocker: 'INVOICE_ALREADY_ISSUED' } });
    expect(await numbersOf(`origin=rental&source=caisse`)).toEqual([invoice.number]);
  });

  test('a company customer is confirmed first, and refused while the platform e-invoices companies', async () => {
    expect((await block(1))[1].eligibility).toEqual({ blocker: null, warnEInvoicing: false, warnCompany: true });
    expect(refusal(await issueFor(1, { company_acknowledged: false }))).toEqual([409, 'INVOICE_COMPANY_CONFIRMATION_REQUIRED']);
    expect((await call(`/establishments/${shop}/invoicing-settings`, { method: 'PUT', body: { e_invoicing_active: true } }))[1]).toEqual({ e_invoicing_active: true, auto_invoice: false });
    expect(refusal(await issueFor(1, { company_acknowledged: true }))).toEqual([409, 'INVOICE_COMPANY_E_INVOICED_BY_PLATFORM']);
    await call(`/establishments/${shop}/invoicing-settings`, { method: 'PUT', body: { e_invoicing_active: false } });
    expect((await issueFor(1, { company_acknowledged: true }))[0]).toBe(201);
    const operator = standin.token({ sub: standin.addUser('operator', { can_issue_invoice: true }) });
    expect(refusal(await call(`/establishments/${shop}/invoicing-settings`, { method: 'PUT', body: { auto_invoice: true }, token: operator }))).toEqual([403, 'PERMISSION_DENIED']);
    expect(refusal(await call(`${booking}/by-entry/${randomUUID()}`))).toEqual([404, 'BOOKING_PAYMENT_NOT_FOUND']);
  });

  test('mirrored invoices list with their platform status, open, and give their PDF when the platform has it', async () => {
    const probe = await call(`${base}?source=platform&limit=1`);
    expect([probe[0], probe[1].total, probe[1].rows[0].source]).toEqual([200, seeded.platformInvoiceIds.length, 'platform']);
    const [available, transmitting, rejected] = seeded.platformInvoiceIds.slice(-3);
    expect((await call(`${base}/platform/${transmitting}`))[1]).toMatchObject({ source: 'platform', status: 'transmitting', customer_name: 'Lucas Bernard', customer_snapshot: null });
    const [, { url }] = await call(`${base}/platform/${available}/pdf`);
    expect((await fetch(url as string)).headers.get('content-type')).toBe('application/pdf');
    expect(refusal(await call(`${base}/platform/${transmitting}/pdf`))).toEqual([409, 'PLATFORM_INVOICE_PDF_NOT_AVAILABLE']);
    expect(refusal(await call(`${base}/platform/${rejected}/pdf`))).toEqual([404, 'PLATFORM_INVOICE_PDF_NOT_FOUND']);
    expect(refusal(await call(`${base}/platform/${randomUUID()}`))).toEqual([404, 'PLATFORM_INVOICE_NOT_FOUND']);
    expect(await numbersOf('q=lucas')).toEqual(['PF-2026-000102']);
  });
});

test('another shop reaches none of this shop’s sales, documents or payments', async () => {
  const saleId = await sell(await customer({ first_name: 'Omar', email: 'omar@example.test' }));
  const [, invoice] = await issue(saleId);
  const seededHere = seedInvoiceDemo(standin.db, shop, clock.toISOString());
  const { company_id } = standin.db.prepare('SELECT company_id FROM establishments WHERE id = ?').get(shop) as { company_id: string };
  const other = randomUUID();
  standin.db.prepare(`INSERT INTO establishments (id, company_id, name, currency, locale, legal_country_code, went_live_at, created_at) VALUES (?, ?, 'Voisin', 'EUR', 'fr', 'FR', ?, ?)`).run(other, company_id, clock.toISOString(), clock.toISOString());
  standin.db.prepare("INSERT INTO memberships (user_id, establishment_id, role, permissions) VALUES (?, ?, 'owner', '{}')").run(standin.shop.ownerId, other);
  const token = standin.token({ establishmentId: other });
  const theirs = `/establishments/${other}/invoices`;
  for (const [method, path, code] of [
    ['GET', `${theirs}/${invoice.id}`, 'INVOICE_NOT_FOUND'],
    ['POST', `${theirs}/${invoice.id}/credit-note`, 'INVOICE_NOT_FOUND'],
    ['GET', `${theirs}/${invoice.id}/pdf`, 'INVOICE_NOT_FOUND'],
    ['POST', `${theirs}/for-sale/${saleId}`, 'SALE_NOT_FOUND'],
    ['POST', `${theirs}/for-sale/${saleId}/replacement`, 'SALE_NOT_FOUND'],
    ['GET', `${theirs}/booking-payments/by-entry/${seededHere.entryIds[0]}`, 'BOOKING_PAYMENT_NOT_FOUND'],
    ['POST', `${theirs}/booking-payments/${seededHere.paymentIds[0]}`, 'BOOKING_PAYMENT_NOT_FOUND'],
    ['GET', `${theirs}/platform/${seededHere.platformInvoiceIds[0]}`, 'PLATFORM_INVOICE_NOT_FOUND'],
    ['POST', `/invoices/${invoice.id}/email`, 'INVOICE_NOT_FOUND'],
  ] as const) {
    const body = path.includes('booking-payments/') && method === 'POST' ? { company_acknowledged: true } : undefined;
    expect(refusal(await call(path, { method, token, ...(body ? { body } : {}) })), path).toEqual([404, code]);
  }
  expect((await call(theirs, { token }))[1].total).toBe(0);
});

async function numbersOf(params: string): Promise<string[]> {
  const [status, reply] = await call(`${base}?${params}&limit=200`);
  expect(status).toBe(200);
  return reply.rows.map((row: Json) => row.number);
}

describe('a sale settling a booking', () => {
  const eInvoicing = (active: boolean) => call(`/establishments/${shop}/invoicing-settings`, { method: 'PUT', body: { e_invoicing_active: active } });
  beforeAll(async () => expect((await eInvoicing(true))[0]).toBe(200));
  afterAll(async () => expect((await eInvoicing(false))[0]).toBe(200));

  test('keeps the booking; a company’s is invoiced once acknowledged while the platform e-invoices, a person’s at once', async () => {
    const [order] = standin.shop.rentalOrderIds;
    const company = await customer({ customer_type: 'company', company_name: 'Cycles SARL', email: 'compta@cycles.test' });
    const saleId = await sell(company, 1, undefined, { reservation_order_id: order });
    expect((await call(`/sales/${saleId}`))[1].settles_booking).toEqual({ booking_id: order, reference: 'LOC-0001' });
    expect(refusal(await issue(saleId))).toEqual([409, 'INVOICE_EINVOICING_CONFIRMATION_REQUIRED']);
    expect(refusal(await issue(saleId, { company_acknowledged: false }))).toEqual([409, 'INVOICE_EINVOICING_CONFIRMATION_REQUIRED']);
    expect((await issue(saleId, { company_acknowledged: true }))[0]).toBe(201);

    const person = await customer({ first_name: 'Odile', email: 'odile@example.test' });
    expect((await issue(await sell(person, 1, undefined, { reservation_order_id: order })))[0]).toBe(201);
    // The same company's sale settling nothing is no e-invoicing case.
    const plain = await sell(company, 1);
    expect((await call(`/sales/${plain}`))[1].settles_booking).toBeNull();
    expect((await issue(plain))[0]).toBe(201);
  });

  test('a booking that is not one of the shop’s orders is refused at sale', async () => {
    const otherShop = standin.addOwnedShop();
    const [foreign] = seedRentalOrders(standin.db, otherShop, clock.toISOString());
    for (const id of [foreign, randomUUID()]) {
      expect(refusal(await call('/sales', { till, body: saleBody(1, undefined, { reservation_order_id: id }) }))).toEqual([404, 'ORDER_NOT_FOUND']);
    }
  });
});

import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test, vi } from 'vitest';
import { readChain, verifyChain } from '../journal/chain.ts';
import { startStandin, type RunningStandin, type JsonCall, type Json } from '../testing/fixture.ts';

let standin: RunningStandin;
let till: { id: string; token: string };
// The service's clock runs ahead of the real one when a test says so.
let ahead = 0;
beforeAll(async () => {
  standin = await startStandin({ now: () => new Date(Date.now() + ahead) });
  till = standin.addRegister('Caisse export');
  expect((await call('/sessions/open', { body: { opening_float_cents: 0 } }))[0]).toBe(201);
});
afterAll(() => standin.close());

const call = (path: string, init: JsonCall = {}) => standin.call(path, { register: till.token, ...init });

const addArticle = (type = 'consumable', price = 1200) => standin.addArticle({ type, name: `Article ${type}`, price_cents: price });

async function addCustomer(fields: Json): Promise<string> {
  const [status, body] = await call('/customers', { body: { customer_type: 'company', company_name: 'Radhaus GmbH', ...fields } });
  expect(status).toBe(201);
  return body.id as string;
}

const lineOf = (productId: string, unit = 1200) => ({ product_id: productId, product_name: 'Article', quantity: 1, unit_ttc_cents: unit, vat_rate: 20 });
const sale = (lines: Json[], fields: Json, paid = 1000) => ({ lines, payments: [{ method: 'card', amount_cents: paid }], idempotency_key: randomUUID(), ...fields });
const checkOf = async (vatNumber: string, countryCode?: string) => (await call('/vat-checks', { body: { vat_number: vatNumber, country_code: countryCode } }))[1];

describe('the VAT number check', () => {
  test.each([
    ['DE 136 695 976', 'DE', { status: 'valid', country_code: 'DE', vat_number: '136695976' }],
    ['136695977', 'DE', { status: 'invalid', country_code: 'DE', vat_number: '136695977' }],
    // Greece's numbers are written EL; without a check of their own, their shape is enough.
    ['123456789', 'GR', { status: 'valid', country_code: 'EL', vat_number: '123456789' }],
    ['DE999999999', undefined, { status: 'unavailable', country_code: 'DE' }],
  ] as const)('%s under %s answers by rule', async (vatNumber, country, expected) => {
    expect(await checkOf(vatNumber, country)).toMatchObject(expected);
  });

  test('a number that cannot be one is refused, and so is a seller without the right', async () => {
    expect(await call('/vat-checks', { body: { vat_number: 'DE1' } })).toEqual([422, { message: 'INVALID_VAT_NUMBER' }]);
    const seller = standin.addUser('operator', { can_sell: true });
    expect((await call('/vat-checks', { body: { vat_number: 'DE136695976' }, token: standin.token({ sub: seller }) }))[0]).toBe(403);
  });
});

describe('an exempt sale', () => {
  test('a delivery to a German company records at the price before tax once its number is checked, and the entry says so', async () => {
    const customer = await addCustomer({ vat_number: 'DE136695976', billing_address: { country_code: 'DE' } });
    const bike = addArticle();
    const body = { lines: [lineOf(bike)], customer_id: customer, vat_treatment: 'eu_b2b_goods' };
    expect((await call('/sales/precheck', { body }))[1].vat_blocker).toEqual({ code: 'VAT_VIES_REQUIRED', reason: 'vies_required' });
    expect(await call('/sales', { body: sale([lineOf(bike)], body) })).toEqual([409, { message: 'VAT_VIES_REQUIRED' }]);

    const check = await checkOf('DE136695976');
    const withCheck = { ...body, vat_check_id: check.id };
    expect((await call('/sales/precheck', { body: withCheck }))[1].vat_blocker).toBeNull();
    // 12,00 € at 20 % is 10,00 € before tax: what the customer pays.
    expect(await call('/sales', { body: sale([lineOf(bike)], withCheck, 1200) })).toEqual([422, { message: 'PAYMENT_TOTAL_MISMATCH: 1200 paid for 1000' }]);
    const [status, recorded] = await call('/sales', { body: sale([lineOf(bike)], withCheck) });
    expect(status).toBe(201);
    expect(recorded).toMatchObject({ total_ht_cents: 1000, total_vat_cents: 0, total_ttc_cents: 1000 });
    const entry = readChain(standin.db, standin.shop.establishmentId, till.id).find((row) => row.sale_id === recorded.id)!;
    expect(JSON.parse(entry.payload)).toMatchObject({ vat_treatment: 'eu_b2b_goods', customer_vat_number: 'DE136695976', vat_check_id: check.id });
  });

  test.each([
    ['a number changed after its check', { vat_number: 'DE136695984' }, 'valid', 'VAT_CHECK_MISMATCH: number'],
    ['an invalid number', { vat_number: 'DE136695977' }, 'invalid', 'VAT_CHECK_MISMATCH: invalid'],
    ['a check a day and an hour old', { vat_number: 'DE136695976' }, 'stale', 'VAT_CHECK_MISMATCH: stale'],
    ['a service that did not answer', { vat_number: 'DE999999999' }, 'unavailable', 'VAT_VIES_REQUIRED: unverified'],
    ['a customer billed at home', { vat_number: 'DE136695976', billing_address: { country_code: 'FR' } }, 'valid', 'VAT_CUSTOMER_UNFIT'],
  ] as const)('%s is refused', async (_, fields, kind, message) => {
    const customer = await addCustomer({ billing_address: { country_code: 'DE' }, ...fields });
    const check = await checkOf(kind === 'invalid' || kind === 'unavailable' ? fields.vat_number : 'DE136695976');
    if (kind === 'stale') standin.db.prepare('UPDATE vat_checks SET consulted_at = ? WHERE id = ?').run(new Date(Date.now() - 25 * 3_600_000).toISOString(), check.id);
    const body = { lines: [lineOf(addArticle())], customer_id: customer, vat_treatment: 'eu_b2b_goods', vat_check_id: check.id };
    expect((await call('/sales', { body: sale(body.lines, body) }))[1]).toEqual({ message });
  });

  test('an unavailable check the cashier accepted goes through', async () => {
    const customer = await addCustomer({ vat_number: 'DE999999999', billing_address: { country_code: 'DE' } });
    const check = await checkOf('DE999999999');
    const body = { lines: [lineOf(addArticle())], customer_id: customer, vat_treatment: 'eu_b2b_goods', vat_check_id: check.id, vat_unverified_accepted: true };
    expect((await call('/sales', { body: sale(body.lines, body) }))[0]).toBe(201);
  });

  test.each([
    ['goods with a service', ['consumable', 'service'], 'eu_b2b_goods', 'VAT_EXEMPT_SCOPE'],
    ['a service with goods', ['consumable', 'service'], 'eu_reverse_charge_services', 'VAT_EXEMPT_SCOPE'],
  ])('%s bars %s', async (_, types, treatment, message) => {
    const customer = await addCustomer({ vat_number: 'DE136695976', billing_address: { country_code: 'DE' } });
    const lines = types.map((type) => lineOf(addArticle(type)));
    const body = { lines, customer_id: customer, vat_treatment: treatment, vat_check_id: (await checkOf('DE136695976')).id };
    expect((await call('/sales/precheck', { body }))[1].vat_blocker).toMatchObject({ code: message, reason: 'scope' });
    expect((await call('/sales', { body: sale(lines, body) }))[1]).toEqual({ message });
  });

  test('a seller without the right, or without a customer, is refused before anything else of the exemption', async () => {
    const seller = standin.addUser('operator', { can_sell: true });
    const body = { lines: [lineOf(addArticle('service'))], vat_treatment: 'export' };
    expect(await call('/sales', { body: sale(body.lines, body), token: standin.token({ sub: seller }) })).toEqual([403, { message: 'VAT_EXEMPT_RIGHT_MISSING' }]);
    const goods = { lines: [lineOf(addArticle())], vat_treatment: 'export' };
    expect(await call('/sales', { body: sale(goods.lines, goods) })).toEqual([422, { message: 'VAT_CUSTOMER_REQUIRED' }]);
  });
});

describe('export proofs', () => {
  async function exportSale(): Promise<Json> {
    const customer = await addCustomer({ customer_type: 'individual', last_name: 'Keller', billing_address: { country_code: 'CH' } });
    const body = { lines: [lineOf(addArticle()), lineOf(addArticle('consumable', 2400), 2400)], customer_id: customer, vat_treatment: 'export' };
    const [status, recorded] = await call('/sales', { body: sale(body.lines, body, 3000) });
    expect([status, recorded.message]).toEqual([201, undefined]);
    const [, list] = await call('/vat-proofs');
    return (list.items as Json[]).find((proof) => proof.sale_id === recorded.id)!;
  }

  const upload = (proofId: string, file: Blob) => {
    const form = new FormData();
    form.append('file', file, 'dae.pdf');
    return fetch(`${standin.url}/vat-proofs/${proofId}/prove`, { method: 'POST', body: form, headers: { Authorization: `Bearer ${standin.token()}` } });
  };

  test('an export sale awaits its proof until the end of the third month after its delivery; a PDF proves it', async () => {
    const proof = await exportSale();
    expect(proof).toMatchObject({ status: 'awaiting', overdue: false, amount_ht_cents: 3000, collected_cents: 3000, outstanding_vat_cents: 500, has_document: false });
    expect(Date.parse(proof.deadline_at as string)).toBeGreaterThan(Date.now() + 59 * 86_400_000);

    expect((await upload(proof.id as string, new Blob(['MZ\x90\x00']))).status).toBe(415);
    const proven = await upload(proof.id as string, new Blob([Buffer.from('%PDF-1.7 ...')], { type: 'application/pdf' }));
    expect(proven.status).toBe(200);
    expect(await proven.json()).toMatchObject({ status: 'proven', has_document: true, outstanding_vat_cents: 0 });
    const [, document] = await call(`/vat-proofs/${proof.id as string}/document`);
    const content = await standin.request(document.url as string, { token: standin.token() });
    expect(await content.text()).toBe('%PDF-1.7 ...');
    expect((await upload(proof.id as string, new Blob([Buffer.from('%PDF-1.7 ...')]))).status).toBe(409);
  });

  test('the owner regularises an unproven export: a correction sealed in the chain, the change on the stream', async () => {
    const proof = await exportSale();
    const seller = standin.addUser('operator', { can_view_journal: true });
    expect(await call(`/vat-proofs/${proof.id as string}/regularise`, { body: {}, token: standin.token({ sub: seller }) })).toEqual([403, { message: 'VAT_REGULARISATION_FORBIDDEN' }]);
    const published = vi.spyOn(standin.app.services.hub, 'publish');
    const [status, regularised] = await call(`/vat-proofs/${proof.id as string}/regularise`, { body: {} });
    expect(published.mock.calls.map(([event]) => event.kind)).toEqual(['vat_proof.changed']);
    published.mockRestore();
    expect(status).toBe(200);
    expect(regularised).toMatchObject({ status: 'regularised', outstanding_vat_cents: 500 });
    const chain = readChain(standin.db, standin.shop.establishmentId, till.id);
    expect(verifyChain(chain).valid).toBe(true);
    const correction = chain.find((entry) => entry.id === regularised.correction_entry_id)!;
    expect(correction).toMatchObject({ entry_type: 'correction', sale_id: proof.sale_id, amount_total_cents: 0 });
    expect(JSON.parse(correction.payload)).toMatchObject({
      correction_kind: 'vat_regularisation', vat_due_cents: 500, by_rate: [{ vat_rate: 20, collected_cents: 3000, vat_cents: 500 }],
    });
    expect((await call(`/vat-proofs/${proof.id as string}/regularise`, { body: {} }))[1]).toEqual({ message: 'VAT_PROOF_NOT_AWAITING: regularised' });
  });

  test('the list filters by status, overdue included, and counts each', async () => {
    const late = await exportSale();
    await exportSale();
    standin.db.prepare('UPDATE vat_proofs SET deadline_at = ? WHERE id = ?').run(new Date(Date.now() - 1000).toISOString(), late.id);
    const [, overdue] = await call('/vat-proofs?status=overdue');
    expect((overdue.items as Json[]).map((proof) => proof.id)).toEqual([late.id]);
    expect(overdue.counts).toEqual({ overdue: 1, awaiting: 2, proven: 1, regularised: 1 });
    expect(((await call('/vat-proofs?status=awaiting'))[1].items as Json[]).length).toBe(2);
    expect(await call('/vat-proofs?status=late')).toEqual([400, { message: 'INVALID_VAT_PROOF_STATUS' }]);
  });
});

test('the recap sums intra-EU sales per customer number from the sealed entries, in JSON or CSV', async () => {
  const from = new Date(Date.now() - 86_400_000).toISOString();
  const to = new Date(Date.now() + 86_400_000).toISOString();
  const [, json] = await call(`/vat-exports/recap?from=${encodeURIComponent(from)}&to=${encodeURIComponent(to)}`);
  expect(json.rows).toEqual([{ country_code: 'DE', vat_number: 'DE136695976', kind: 'goods', amount_ht_cents: 1000, sales: 1 }, expect.objectContaining({ vat_number: 'DE999999999' })]);
  const csv = await standin.request(`/vat-exports/recap?from=${encodeURIComponent(from)}&to=${encodeURIComponent(to)}&format=csv`, { token: standin.token() });
  expect(csv.headers.get('content-disposition')).toContain('etat-recapitulatif.csv');
  expect((await csv.text()).split('\r\n').slice(0, 2)).toEqual(['Pays;Numéro de TVA;Nature;Montant HT;Ventes', 'DE;DE136695976;Biens;10,00;1']);
  expect((await call(`/vat-exports/recap?from=${encodeURIComponent(from)}&to=${encodeURIComponent(to)}&format=xml`))[1]).toEqual({ message: 'INVALID_VAT_RECAP_FORMAT' });
});

test('a recap handed out as a file leaves an export in the technical log; a reading on screen does not', async () => {
  const from = new Date(Date.now() - 86_400_000).toISOString();
  const to = new Date(Date.now() + 86_400_000).toISOString();
  const period = `from=${encodeURIComponent(from)}&to=${encodeURIComponent(to)}`;
  const recapExports = async () =>
    ((await call('/technical-events?from=2000-01-01T00:00:00Z&to=2100-01-01T00:00:00Z&page_size=200'))[1].events as Json[]).filter(
      (event) => event.event_code === 'export_generated' && (event.payload as Json).format === 'vat_recap_csv',
    );
  const before = (await recapExports()).length;
  await call(`/vat-exports/recap?${period}`);
  expect(await recapExports()).toHaveLength(before);
  expect((await standin.request(`/vat-exports/recap?${period}&format=csv`, { token: standin.token() })).status).toBe(200);
  const logged = await recapExports();
  expect(logged).toHaveLength(before + 1);
  expect(logged).toContainEqual(expect.objectContaining({ payload: { format: 'vat_recap_csv', rows: 2, from, to }, actor_user_id: expect.any(String) }));
});

test('a burst of checks is refused for a while', async () => {
  const answers = await Promise.all(Array.from({ length: 12 }, () => call('/vat-checks', { body: { vat_number: 'DE136695976' } })));
  expect(answers.map(([status]) => status)).toContain(429);
  expect(answers.find(([status]) => status === 429)![1]).toEqual({ message: 'VAT_CHECK_RATE_LIMITED' });
  ahead = 61_000;
  try {
    expect((await call('/vat-checks', { body: { vat_number: 'DE136695976' } }))[0]).toBe(201);
  } finally {
    ahead = 0;
  }
});

import { randomUUID } from 'node:crypto';
import { encodeReceiptScanCode } from '@tarvo/caisse-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { licenceNumberOf } from '../routes/identity.ts';
import { giftCardArticleId } from '../storedValue/sale-gift-cards.ts';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';
import { editBehindTheService } from '../testing/sealed-rows.ts';

let standin: RunningStandin;
let till: { token: string };
beforeAll(async () => {
  standin = await startStandin();
  till = standin.addRegister('Caisse retours');
  expect((await call('POST', '/sessions/open', { opening_float_cents: 0 })).status).toBe(201);
});
afterAll(() => standin.close());

type Json = Record<string, unknown>;

async function call(method: string, path: string, body?: unknown, token = standin.token()) {
  const reply = await standin.request(path, { method, ...(body === undefined ? {} : { body: JSON.stringify(body) }), token, headers: { 'X-Register': till.token } });
  return { status: reply.status, body: (await reply.json()) as Json };
}

function addArticle(name: string, price: number) {
  const id = randomUUID();
  const at = new Date().toISOString();
  standin.db
    .prepare("INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, created_at, updated_at) VALUES (?, ?, 'consumable', ?, ?, 20, 20, ?, ?)")
    .run(id, standin.shop.establishmentId, name, price, at, at);
  return id;
}

async function sell(body: Json) {
  const sold = await call('POST', '/sales', { idempotency_key: randomUUID(), ...body });
  expect([sold.status, sold.body.message]).toEqual([201, undefined]);
  return sold.body as { id: string; receipt_number: string };
}

/** A shop of its own, with a licence, and one sale in it. */
function addShop(sameCompany: boolean) {
  const at = new Date().toISOString();
  const id = randomUUID();
  const company = sameCompany
    ? (standin.db.prepare('SELECT company_id FROM establishments WHERE id = ?').get(standin.shop.establishmentId) as { company_id: string }).company_id
    : randomUUID();
  if (!sameCompany) standin.db.prepare('INSERT INTO companies (id, name, created_at) VALUES (?, ?, ?)').run(company, 'Autre SAS', at);
  standin.db.prepare("INSERT INTO establishments (id, company_id, name, currency, locale, legal_country_code, created_at) VALUES (?, ?, 'Autre boutique', 'EUR', 'fr', 'FR', ?)").run(id, company, at);
  return { id, licence: licenceNumberOf(standin.db, id) };
}

describe('a sale read for a return', () => {
  test('gives each line what is left to give back, with the trade-in that paid part of it', async () => {
    const pair = addArticle('Chambre à air', 1_250);
    const bike = addArticle('Vélo de ville', 60_000);
    const article = (await call('POST', '/trade-ins/article', { kind: 'bike', brand: 'Lapierre', model: 'Sensium' })).body;
    const sale = await sell({
      lines: [
        { product_id: pair, product_name: 'Chambre à air', quantity: 3, unit_ttc_cents: 1_250, vat_rate: 20, line_discount: { amount_cents: 100 } },
        { product_id: bike, product_name: 'Vélo de ville', quantity: 1, unit_ttc_cents: 60_000, vat_rate: 20 },
      ],
      trade_ins: [{ product_id: article.product_id, condition: 'used', value_cents: 20_000, resale_price_cents: 30_000, kind: 'bike', brand: 'Lapierre', model: 'Sensium' }],
      trade_in_seller: { seller_kind: 'private', full_name: 'Camille Martin', address_line: '3 rue des Lilas', postal_code: '69003', city: 'Lyon', country_code: 'FR', id_document_kind: 'national_id', id_document_number: 'X4RTBPFW4', id_document_issued_on: '2019-05-02' },
      payments: [{ method: 'trade_in', amount_cents: 20_000 }, { method: 'cash', amount_cents: 43_650 }],
    });
    const { status, body } = await call('GET', `/returns/sale/${sale.id}`);
    expect(status).toBe(200);
    expect(body).toMatchObject({ sale_id: sale.id, receipt_number: sale.receipt_number, customer: null, returnable: true, refundable_total_cents: 63_650 });
    expect(body.sale_entry_id).toEqual(expect.any(String));
    expect(body.lines).toMatchObject([
      { product_name: 'Chambre à air', quantity: 3, line_ttc_cents: 3_650, refundable_quantity: 3, refundable_ttc_cents: 3_650 },
      { product_name: 'Vélo de ville', quantity: 1, refundable_quantity: 1, refundable_ttc_cents: 60_000 },
    ]);
    expect(body.trade_in).toMatchObject({
      paid_cents: 20_000,
      sale_total_cents: 63_650,
      shared_cents: 0,
      refunded_cents: 0,
      objects: [{ value_cents: 20_000, label: 'Lapierre Sensium', register_no: expect.any(Number), warning: null, outcomes: ['avoir', 'give_back', 'money'] }],
    });
  });

  test('says a sale that sold a gift card goes back through the journal only', async () => {
    const sale = await sell({
      lines: [{ product_id: giftCardArticleId(standin.db, standin.shop.establishmentId), product_name: 'Carte cadeau', quantity: 1, unit_ttc_cents: 3_000, vat_rate: 0, stored_value: {} }],
      payments: [{ method: 'cash', amount_cents: 3_000 }],
    });
    const { body } = await call('GET', `/returns/sale/${sale.id}`);
    expect(body).toMatchObject({ returnable: false, refundable_total_cents: 0 });
  });
});

describe('finding the sale of a receipt code', () => {
  test.each([
    ['the scan-back code', (receipt: string) => encodeReceiptScanCode(licenceNumberOf(standin.db, standin.shop.establishmentId), `RCT-${receipt.slice(2)}`)!],
    ['the receipt number', (receipt: string) => receipt],
    ['the scan-back form of the number, typed', (receipt: string) => `rct-${Number(receipt.slice(2))}`],
  ])('%s finds it', async (_, codeOf) => {
    const sale = await sell({ lines: [{ product_id: addArticle('Sonnette', 900), product_name: 'Sonnette', quantity: 1, unit_ttc_cents: 900, vat_rate: 20 }], payments: [{ method: 'cash', amount_cents: 900 }] });
    const { status, body } = await call('GET', `/returns/ticket/${encodeURIComponent(codeOf(sale.receipt_number))}`);
    expect([status, body.sale_id]).toEqual([200, sale.id]);
  });

  test('refuses what is not a sale of this shop, telling another shop of the company apart from a stranger', async () => {
    const sister = addShop(true);
    const stranger = addShop(false);
    const code = (licence: string) => encodeReceiptScanCode(licence, 'RCT-000001')!;
    const unknownLicence = encodeReceiptScanCode('TVC-999999', 'RCT-000001')!;
    const valid = code(licenceNumberOf(standin.db, standin.shop.establishmentId));
    const misread = `${valid.slice(0, -1)}${(Number(valid.at(-1)) + 1) % 10}`;
    const cases: [string, number, string][] = [
      [code(sister.licence), 409, 'TICKET_OTHER_SHOP'],
      [code(stranger.licence), 404, 'TICKET_NOT_FOUND'],
      [unknownLicence, 404, 'TICKET_NOT_FOUND'],
      ['T-999999', 404, 'TICKET_NOT_FOUND'],
      [misread, 400, 'TICKET_CODE_INVALID'],
      ['pas un ticket', 400, 'TICKET_CODE_INVALID'],
    ];
    for (const [typed, status, code] of cases) {
      const reply = await call('GET', `/returns/ticket/${encodeURIComponent(typed)}`);
      expect([typed, reply.status, reply.body.message]).toEqual([typed, status, code]);
    }
  });

  test('refuses a sale id of another shop as the code does, and a user without the right to refund', async () => {
    const gourde = () => sell({ lines: [{ product_id: addArticle('Gourde', 1_500), product_name: 'Gourde', quantity: 1, unit_ttc_cents: 1_500, vat_rate: 20 }], payments: [{ method: 'cash', amount_cents: 1_500 }] });
    const [mine, sisters, strangers] = [await gourde(), await gourde(), await gourde()];
    const moveTo = (saleId: string, shop: string) =>
      editBehindTheService(standin.db, ['sales'], () => standin.db.prepare('UPDATE sales SET establishment_id = ? WHERE id = ?').run(shop, saleId));
    moveTo(sisters.id, addShop(true).id);
    moveTo(strangers.id, addShop(false).id);
    const seller = standin.addUser('operator', { can_sell: true });
    const cases: [string, string, number, string][] = [
      [sisters.id, standin.token(), 409, 'TICKET_OTHER_SHOP'],
      [strangers.id, standin.token(), 404, 'TICKET_NOT_FOUND'],
      [randomUUID(), standin.token(), 404, 'TICKET_NOT_FOUND'],
      [mine.id, standin.token({ sub: seller }), 403, 'PERMISSION_DENIED: can_refund'],
    ];
    for (const [saleId, token, status, code] of cases) {
      const reply = await call('GET', `/returns/sale/${saleId}`, undefined, token);
      expect([reply.status, reply.body.message]).toEqual([status, code]);
    }
  });
});

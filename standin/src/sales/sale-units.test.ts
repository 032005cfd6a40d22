import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { readChain, verifyChain } from '../journal/chain.ts';
import { startStandin, type RunningStandin, type JsonCall } from '../testing/fixture.ts';

let standin: RunningStandin;
beforeAll(async () => {
  standin = await startStandin();
});
afterAll(() => standin.close());

const call = (path: string, init?: JsonCall) => standin.call(path, init);

const at = () => new Date().toISOString();

function addTrackedArticle(establishmentId = standin.shop.establishmentId) {
  const id = randomUUID();
  standin.db
    .prepare(
      `INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, for_sale, tracks_units, created_at, updated_at)
       VALUES (?, ?, 'consumable', 'Vélo route', 90000, 20, NULL, 1, 1, ?, ?)`,
    )
    .run(id, establishmentId, at(), at());
  return id;
}

function addUnit(productId: string, serial: string, establishmentId = standin.shop.establishmentId) {
  const id = randomUUID();
  standin.db.prepare("INSERT INTO tracked_items (id, establishment_id, product_id, serial_number, state, created_at) VALUES (?, ?, ?, ?, 'in_stock', ?)").run(id, establishmentId, productId, serial, at());
  return id;
}

const stateOf = (id: string) => (standin.db.prepare('SELECT state FROM tracked_items WHERE id = ?').get(id) as { state: string }).state;

async function saleOfUnit() {
  const till = standin.addRegister(`Caisse ${randomUUID().slice(0, 4)}`);
  expect((await call('/sessions/open', { body: { opening_float_cents: 0 }, register: till.token }))[0]).toBe(201);
  const article = addTrackedArticle();
  const sold = addUnit(article, 'SN-001');
  const spare = addUnit(article, 'SN-002');
  const [status, sale] = await call('/sales', {
    body: {
      lines: [{ product_id: article, product_name: 'Vélo route', quantity: 1, unit_ttc_cents: 90000, vat_rate: 20, tracked_item_ids: [sold] }],
      payments: [{ method: 'card', amount_cents: 90000 }],
      idempotency_key: randomUUID(),
    },
    register: till.token,
  });
  expect(status).toBe(201);
  return { till, article, sold, spare, saleId: sale.id as string };
}

test('a sold unit is swapped for another sellable unit of its article, and a sealed correction names both', async () => {
  const { till, article, sold, spare, saleId } = await saleOfUnit();
  expect(stateOf(sold)).toBe('sold');
  const [, record] = await call(`/sales/${saleId}`);
  const line = (record.lines as { units: { id: string; tracked_item_id: string; identifier: string }[] }[])[0]!;
  expect(line.units).toEqual([{ id: expect.any(String), tracked_item_id: sold, identifier: 'SN-001', returned: false, traded_in: false }]);
  expect(record).toMatchObject({ cash_session_open: true, invoice: null, establishment_name: 'Boutique test' });
  expect((await call(`/tracked-items/sellable?product_id=${article}`))[1]).toEqual([{ id: spare, identifier: 'SN-002' }]);

  const [status, corrected] = await call(`/sales/${saleId}/units`, { body: { corrections: [{ sale_line_unit_id: line.units[0]!.id, tracked_item_id: spare }] }, register: till.token });
  expect(status).toBe(200);
  expect((corrected.lines as { units: { tracked_item_id: string }[] }[])[0]!.units[0]!.tracked_item_id).toBe(spare);
  expect([stateOf(sold), stateOf(spare)]).toEqual(['in_stock', 'sold']);

  const chain = readChain(standin.db, standin.shop.establishmentId, till.id);
  expect(verifyChain(chain).valid).toBe(true);
  const sealed = chain.at(-1)!;
  expect(sealed.entry_type).toBe('correction');
  expect(JSON.parse(sealed.payload)).toMatchObject({
    correction_kind: 'sale_line_unit',
    sale_id: saleId,
    units: [{ sale_line_unit_id: line.units[0]!.id, previous_tracked_item_id: sold, previous_identifier: 'SN-001', tracked_item_id: spare, identifier: 'SN-002' }],
  });
  // The sale's own sealed line keeps the unit it was sold with.
  expect(JSON.parse(chain.find((entry) => entry.entry_type === 'sale')!.payload).lines[0].tracked_item_ids).toEqual([sold]);
});

test('a correction is refused for a unit of another shop or article, a unit already sold, and once the session is closed', async () => {
  const { till, article, sold, saleId } = await saleOfUnit();
  const [, record] = await call(`/sales/${saleId}`);
  const unitId = (record.lines as { units: { id: string }[] }[])[0]!.units[0]!.id;
  const otherShop = randomUUID();
  standin.db.prepare("INSERT INTO establishments (id, company_id, name, currency, locale, legal_country_code, created_at) SELECT ?, company_id, 'Autre', 'EUR', 'fr', 'FR', ? FROM establishments WHERE id = ?").run(otherShop, at(), standin.shop.establishmentId);
  const foreign = addUnit(addTrackedArticle(otherShop), 'SN-X', otherShop);
  const otherArticle = addUnit(addTrackedArticle(), 'SN-Y');
  const taken = addUnit(article, 'SN-Z');
  standin.db.prepare("UPDATE tracked_items SET state = 'sold' WHERE id = ?").run(taken);
  const entries = () => readChain(standin.db, standin.shop.establishmentId, till.id).length;
  const before = entries();

  const refusals: [string, number, string][] = [
    [foreign, 404, 'TRACKED_ITEM_NOT_FOUND'],
    [otherArticle, 409, 'UNIT_MISMATCH'],
    [taken, 409, 'UNIT_NOT_SELLABLE'],
    [sold, 409, 'ENGRAVING_CORRECTION_FAILED'],
  ];
  for (const [trackedItemId, status, code] of refusals) {
    const [answer, body] = await call(`/sales/${saleId}/units`, { body: { corrections: [{ sale_line_unit_id: unitId, tracked_item_id: trackedItemId }] }, register: till.token });
    expect([answer, String(body.message).split(':')[0]], code).toEqual([status, code]);
  }
  expect((await call(`/sales/${saleId}/units`, { body: { corrections: [] }, register: till.token }))[1]).toMatchObject({ message: expect.stringMatching(/^ENGRAVING_CORRECTION_FAILED/) });
  expect(entries()).toBe(before);
  expect(stateOf(foreign)).toBe('in_stock');

  expect((await call('/sessions/close', { body: { counted_cash_cents: 0 }, register: till.token }))[0]).toBe(200);
  const spare = addUnit(article, 'SN-W');
  expect(await call(`/sales/${saleId}/units`, { body: { corrections: [{ sale_line_unit_id: unitId, tracked_item_id: spare }] }, register: till.token })).toEqual([409, { message: 'UNIT_SESSION_CLOSED' }]);
});

test('a sale cannot sell a unit that is not the shop’s sellable unit of its article', async () => {
  const till = standin.addRegister('Caisse U');
  await call('/sessions/open', { body: { opening_float_cents: 0 }, register: till.token });
  const article = addTrackedArticle();
  const other = addUnit(addTrackedArticle(), 'SN-O');
  const [status, body] = await call('/sales', {
    body: { lines: [{ product_id: article, product_name: 'Vélo route', quantity: 1, unit_ttc_cents: 90000, vat_rate: 20, tracked_item_ids: [other] }], payments: [{ method: 'card', amount_cents: 90000 }], idempotency_key: randomUUID() },
    register: till.token,
  });
  expect([status, String(body.message).split(':')[0]]).toEqual([409, 'UNIT_MISMATCH']);
  expect(stateOf(other)).toBe('in_stock');
});

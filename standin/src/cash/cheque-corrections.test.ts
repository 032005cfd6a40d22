import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { startStandin, type RunningStandin, type JsonCall, type Json } from '../testing/fixture.ts';

let standin: RunningStandin;
let till: { id: string; token: string };
let article = '';
beforeAll(async () => {
  standin = await startStandin();
  till = standin.addRegister('Caisse chèques corrigés');
  article = standin.addArticle({ name: 'Pneu', price_cents: 2000 });
  expect((await call('/sessions/open', { body: { opening_float_cents: 0 } }))[0]).toBe(201);
});
afterAll(() => standin.close());

const call = (path: string, init: JsonCall = {}) => standin.call(path, { register: till.token, ...init });
const codeOf = ([status, body]: [number, Json]) => [status, String(body.message).split(':')[0]];

/** One tyre at 20 € paid as given. */
async function sell(payments: Json[]): Promise<string> {
  const [status, sale] = await call('/sales', {
    body: { lines: [{ product_id: article, product_name: 'Pneu', quantity: 1, unit_ttc_cents: 2000, vat_rate: 20 }], payments, idempotency_key: randomUUID() },
  });
  expect([status, sale.message]).toEqual([201, undefined]);
  return sale.id as string;
}

const correct = (saleId: string, payments: Json[]) => call(`/sales/${saleId}/payments`, { body: { payments, idempotency_key: randomUUID() } });
const chequesOf = async (saleId: string) => ((await call('/cheques'))[1] as unknown as Json[]).filter((cheque) => cheque.sale_id === saleId);
const deposit = (ids: unknown[]) => call('/cheques/deposits', { body: { cheque_ids: ids, deposited_on: new Date().toISOString().slice(0, 10) } });
const cheque = (amount_cents: number) => ({ method: 'check', amount_cents, cheque_number: '0004242' });
const cash = (amount_cents: number) => ({ method: 'cash', amount_cents });
const card = (amount_cents: number) => ({ method: 'card', amount_cents });

describe('a sale’s payments corrected in place keep the cheque register in step', () => {
  test.each([
    { name: 'a cheque corrected to cash leaves the register', paid: [cheque(2000)], corrected: [cash(2000)], left: [] },
    { name: 'a cheque whose amount changes is the same cheque at its new amount', paid: [cheque(2000)], corrected: [cheque(1500), cash(500)], left: [{ amount_cents: 1500, number: '0004242', same: true }] },
    { name: 'a cheque among other lines follows its own line', paid: [cheque(1200), card(800)], corrected: [cheque(1000), cash(200), card(800)], left: [{ amount_cents: 1000, number: '0004242', same: true }] },
    { name: 'a cash payment corrected to a cheque enters the register', paid: [cash(2000)], corrected: [cheque(2000)], left: [{ amount_cents: 2000, number: null, same: false }] },
  ])('$name', async ({ paid, corrected, left }) => {
    const saleId = await sell(paid);
    const before = await chequesOf(saleId);
    const [status] = await correct(saleId, corrected.map(({ method, amount_cents }) => ({ method, amount_cents })));
    expect(status).toBe(201);

    const after = await chequesOf(saleId);
    expect(after.map(({ amount_cents, number, id }) => ({ amount_cents, number, same: before.some((was) => was.id === id) }))).toEqual(left);
    // The sale's drawer names the register's cheque on its cheque line, and no other.
    const [, sale] = await call(`/sales/${saleId}`);
    expect((sale.payments as Json[]).filter((line) => line.cheque_id !== null).map((line) => [line.method, line.amount_cents, line.cheque_id])).toEqual(
      after.map((kept) => ['check', kept.amount_cents, kept.id]),
    );
    // A cheque gone from the sale cannot go to the bank; one still there goes at its corrected amount.
    for (const gone of before.filter((was) => !after.some((kept) => kept.id === was.id))) expect(codeOf(await deposit([gone.id]))).toEqual([404, 'CHEQUE_NOT_FOUND']);
    // A cheque new to the register waits for its number, as any cheque taken without one.
    for (const kept of after.filter((entered) => entered.number === null)) {
      await standin.request(`/cheques/${kept.id as string}`, { method: 'PATCH', token: standin.token(), headers: { 'X-Register': till.token }, body: JSON.stringify({ number: '0009999' }) });
    }
    if (after.length > 0) expect((await deposit(after.map((kept) => kept.id)))[1]).toMatchObject({ total_cents: after[0]!.amount_cents });
  });

  test('a cheque followed once follows again: corrected back to cash it leaves the register', async () => {
    const saleId = await sell([cheque(2000)]);
    expect((await correct(saleId, [cash(500), { method: 'check', amount_cents: 1500 }]))[0]).toBe(201);
    expect((await chequesOf(saleId)).map((kept) => kept.amount_cents)).toEqual([1500]);
    expect((await correct(saleId, [cash(2000)]))[0]).toBe(201);
    expect(await chequesOf(saleId)).toEqual([]);
  });

  test('a correction touching a cheque already deposited is refused, and the sale and register stay as they were', async () => {
    const saleId = await sell([cheque(1200), cash(800)]);
    const [taken] = await chequesOf(saleId);
    expect((await deposit([taken!.id]))[0]).toBe(201);

    for (const payments of [[cash(2000)], [{ method: 'check', amount_cents: 1000 }, cash(1000)]]) {
      expect(codeOf(await correct(saleId, payments))).toEqual([409, 'CHEQUE_ALREADY_DEPOSITED']);
    }
    expect((await chequesOf(saleId)).map(({ id, amount_cents, status }) => ({ id, amount_cents, status }))).toEqual([{ id: taken!.id, amount_cents: 1200, status: 'deposited' }]);
    expect(((await call(`/sales/${saleId}`))[1].payments as Json[]).map((line) => [line.method, line.amount_cents])).toEqual([['check', 1200], ['cash', 800]]);
    // Lines other than the deposited cheque still move.
    expect((await correct(saleId, [{ method: 'check', amount_cents: 1200 }, card(800)]))[0]).toBe(201);
  });
});

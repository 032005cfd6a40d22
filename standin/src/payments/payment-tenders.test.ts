import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, expect, test, vi } from 'vitest';
import { startStandin, type RunningStandin, type JsonCall, type Json } from '../testing/fixture.ts';

let standin: RunningStandin;
beforeAll(async () => {
  standin = await startStandin();
});
afterAll(() => standin.close());

const call = (path: string, init?: JsonCall) => standin.call(path, init);

const save = (tenders: unknown, token?: string) => call('/payment-tenders', { method: 'PUT', body: { tenders }, ...(token ? { token } : {}) });
const plain = (method: string) => ({ method, payment_scheme: null });

test('the built-in list is offered until the owner saves the shop’s own, which names its schemes and reaches the other tills', async () => {
  const [, initial] = await call('/payment-tenders');
  expect((initial.tenders as Json[]).map((tender) => tender.method)).toEqual(['cash', 'card', 'card_stripe', 'check', 'meal_voucher', 'holiday_voucher', 'transfer', 'credit_note', 'gift_card']);

  const publish = vi.spyOn(standin.app.services.hub, 'publish');
  const [status, saved] = await save([plain('cash'), { method: 'local_currency', payment_scheme: 'eusko', scheme_label: 'Faux nom' }, plain('check')]);
  expect(status).toBe(200);
  expect(saved.tenders).toEqual([
    { method: 'cash', payment_scheme: null, scheme_label: null },
    { method: 'local_currency', payment_scheme: 'eusko', scheme_label: 'Eusko' },
    { method: 'check', payment_scheme: null, scheme_label: null },
  ]);
  expect(publish).toHaveBeenCalledWith(expect.objectContaining({ kind: 'payment_tenders.changed', establishmentId: standin.shop.establishmentId }));
  expect((await call('/payment-tenders'))[1]).toEqual(saved);
});

test.for([
  ['an empty list', [], 'PAYMENT_TENDERS_EMPTY'],
  ['schemes only', [{ method: 'local_currency', payment_scheme: 'eusko' }], 'PAYMENT_TENDER_BUILT_IN_REQUIRED'],
  ['a tender twice', [plain('cash'), plain('cash')], 'PAYMENT_TENDER_DUPLICATE'],
  ['a scheme of another kind', [plain('cash'), { method: 'voucher', payment_scheme: 'eusko' }], 'PAYMENT_SCHEME_KIND_MISMATCH'],
  ['a system-posted method', [plain('cash'), plain('trade_in')], 'INVALID_PAYMENT_TENDERS'],
] as const)('a list with %s is refused with its code and keeps the saved one', async ([, tenders, code]) => {
  const [, before] = await call('/payment-tenders');
  const [status, answer] = await save(tenders);
  expect(status).toBe(400);
  expect(answer.message).toContain(code);
  expect((await call('/payment-tenders'))[1]).toEqual(before);
});

test('only the owner changes the list', async () => {
  const operator = standin.token({ sub: standin.addUser('operator', { can_manage_cash: true }) });
  expect(await save([plain('cash')], operator)).toEqual([403, { message: 'OWNER_ROLE_REQUIRED' }]);
});

test('a sale paid with a tender the shop no longer offers is refused, naming it, and records nothing', async () => {
  const till = standin.addRegister(`Caisse ${randomUUID().slice(0, 4)}`);
  await call('/sessions/open', { body: { opening_float_cents: 0 }, register: till.token });
  const productId = standin.addArticle({ name: 'Gourde', stock_qty: 10 });
  const sell = (method: string) =>
    call('/sales', {
      register: till.token,
      body: { lines: [{ product_id: productId, product_name: 'Gourde', quantity: 1, unit_ttc_cents: 1000, vat_rate: 20 }], payments: [{ method, amount_cents: 1000 }], idempotency_key: randomUUID() },
    });
  await save([plain('cash'), plain('card')]);
  expect(await sell('check')).toEqual([422, { message: 'PAYMENT_SCHEME_NOT_ENABLED: check:' }]);
  expect((standin.db.prepare('SELECT count(*) AS n FROM sales WHERE terminal_id = ?').get(till.id) as { n: number }).n).toBe(0);
  expect((await sell('cash'))[0]).toBe(201);
});

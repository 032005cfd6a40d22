import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { readChain, verifyChain } from '../journal/chain.ts';
import { startStandin, type RunningStandin, type JsonCall, type Json } from '../testing/fixture.ts';

type Till = { id: string; token: string };

// A Paris shop closing at 23:00 local; each suite moves its own clock.
let standin: RunningStandin;
let clock = new Date('2026-12-14T08:00:00Z');
let article = '';

beforeAll(async () => {
  standin = await startStandin({ now: () => clock });
  article = standin.addArticle({ name: 'Pneu' }, clock.toISOString());
});
afterAll(() => standin.close());

const call = (path: string, { till, ...init }: JsonCall & { till?: Till } = {}) => standin.call(path, { ...init, register: till?.token });
const codeOf = ([status, body]: [number, Json]) => [status, String(body.message).split(':')[0]];

const openTill = (float = 0): Promise<Till> => standin.openTill(float);

/** A sale of `units` tyres at 10 € paid as given. */
async function sell(till: Till, payments: Json[], units = 3): Promise<string> {
  const [status, sale] = await call('/sales', {
    till,
    body: { lines: [{ product_id: article, product_name: 'Pneu', quantity: units, unit_ttc_cents: 1000, vat_rate: 20 }], payments, idempotency_key: randomUUID() },
  });
  expect([status, sale.message]).toEqual([201, undefined]);
  return sale.id as string;
}

const correct = (saleId: string, till: Till | undefined, payments: Json[], extra: Json = {}) =>
  call(`/sales/${saleId}/payments`, { till, body: { payments, idempotency_key: randomUUID(), ...extra } });
const expectedCash = async (till: Till) => ((await call('/sessions/current', { till }))[1].expected_cash as Json).expected_cash_cents;
const recordPayments = async (saleId: string) => ((await call(`/sales/${saleId}`))[1].payments as Json[]).map(({ method, amount_cents }) => [method, amount_cents]);

describe('correcting a sale’s payments in place', () => {
  test('seals the lists before and after, the sale and the drawer read the correction, and a repeated key corrects once', async () => {
    const till = await openTill(5000);
    const saleId = await sell(till, [{ method: 'card', amount_cents: 2000 }, { method: 'cash', amount_cents: 1000 }]);
    expect(await expectedCash(till)).toBe(6000);

    const body = { payments: [{ method: 'card', amount_cents: 500 }, { method: 'cash', amount_cents: 2500 }], reason: '  Erreur de touche ', idempotency_key: randomUUID() };
    const first = await call(`/sales/${saleId}/payments`, { till, body });
    expect(first[0]).toBe(201);
    expect(await call(`/sales/${saleId}/payments`, { till, body })).toEqual(first);

    expect(await recordPayments(saleId)).toEqual([['card', 500], ['cash', 2500]]);
    expect(await expectedCash(till)).toBe(7500);
    const chain = readChain(standin.db, standin.shop.establishmentId, till.id);
    const corrections = chain.filter((entry) => entry.entry_type === 'correction');
    expect(corrections).toHaveLength(1);
    expect(corrections[0]).toMatchObject({ sale_id: saleId, amount_total_cents: 0 });
    expect(JSON.parse(corrections[0]!.payload)).toMatchObject({
      correction_kind: 'payment_breakdown',
      previous_payments: [expect.objectContaining({ method: 'card', amount_cents: 2000 }), expect.objectContaining({ method: 'cash', amount_cents: 1000 })],
      payments: [expect.objectContaining({ method: 'card', amount_cents: 500 }), expect.objectContaining({ method: 'cash', amount_cents: 2500 })],
      settlements: expect.arrayContaining([{ method: 'card', amount_cents: -1500 }, { method: 'cash', amount_cents: 1500 }]),
      reason: 'Erreur de touche',
    });
    expect(verifyChain(chain).valid).toBe(true);

    // A second correction starts from the first one's lists.
    expect((await correct(saleId, till, [{ method: 'cash', amount_cents: 3000 }]))[0]).toBe(201);
    expect(await recordPayments(saleId)).toEqual([['cash', 3000]]);
    expect(await expectedCash(till)).toBe(8000);
  });

  test('refuses by the rule, by the drawer and by the body', async () => {
    const till = await openTill();
    const other = await openTill();
    const saleId = await sell(till, [{ method: 'card', amount_cents: 2000 }, { method: 'cash', amount_cents: 1000 }]);
    const changed = await sell(till, [{ method: 'cash', amount_cents: 3000, received_cents: 5000 }]);
    const operator = standin.token({ sub: standin.addUser('operator', { can_sell: true }) });
    const cases: [string, Promise<[number, Json]>, [number, string]][] = [
      ['another total', correct(saleId, till, [{ method: 'cash', amount_cents: 2900 }]), [409, 'PAYMENT_CORRECTION_TOTAL_CHANGED']],
      ['the same lines reordered', correct(saleId, till, [{ method: 'cash', amount_cents: 1000 }, { method: 'card', amount_cents: 2000 }]), [409, 'PAYMENT_CORRECTION_UNCHANGED']],
      ['cash that gave change', correct(changed, till, [{ method: 'card', amount_cents: 3000 }]), [409, 'PAYMENT_CORRECTION_METHOD_LOCKED']],
      ['a credit note put in', correct(saleId, till, [{ method: 'credit_note', amount_cents: 2000 }, { method: 'cash', amount_cents: 1000 }]), [409, 'PAYMENT_CORRECTION_METHOD_LOCKED']],
      ['another till', correct(saleId, other, [{ method: 'cash', amount_cents: 3000 }]), [409, 'PAYMENT_CORRECTION_SESSION_CLOSED']],
      ['no till', correct(saleId, undefined, [{ method: 'cash', amount_cents: 3000 }]), [409, 'PAYMENT_CORRECTION_SESSION_CLOSED']],
      ['a line of nothing', correct(saleId, till, [{ method: 'cash', amount_cents: 0 }, { method: 'card', amount_cents: 3000 }]), [400, 'INVALID_PAYMENT_CORRECTION']],
      ['an unknown method', correct(saleId, till, [{ method: 'bitcoin', amount_cents: 3000 }]), [400, 'INVALID_PAYMENT_CORRECTION']],
      ['a scheme on cash', correct(saleId, till, [{ method: 'cash', amount_cents: 3000, payment_scheme: 'eusko' }]), [400, 'INVALID_PAYMENT_CORRECTION']],
      ['a long reason', correct(saleId, till, [{ method: 'cash', amount_cents: 3000 }], { reason: 'x'.repeat(201) }), [400, 'INVALID_PAYMENT_CORRECTION']],
      ['an operator without refunds', call(`/sales/${saleId}/payments`, { till, token: operator, body: { payments: [{ method: 'cash', amount_cents: 3000 }], idempotency_key: randomUUID() } }), [403, 'PERMISSION_DENIED']],
    ];
    for (const [name, reply, expected] of cases) expect(codeOf(await reply), name).toEqual(expected);
    expect(await recordPayments(saleId)).toEqual([['card', 2000], ['cash', 1000]]);

    expect((await call('/sessions/close', { till, body: { counted_cash_cents: 4000 } }))[0]).toBe(200);
    expect(codeOf(await correct(saleId, till, [{ method: 'cash', amount_cents: 3000 }]))).toEqual([409, 'PAYMENT_CORRECTION_SESSION_CLOSED']);
  });
});

describe('regularising a sale’s payments', () => {
  const regularise = (saleId: string, body: Json, token?: string) => call(`/sale/${saleId}/payment-regularisations`, { token, body: { idempotency_key: randomUUID(), reason: 'Erreur de moyen', ...body } });
  const closeDay = () => call('/fiscal-closures/daily/close', { body: {} });

  test('after the day’s closure lands in today’s journal with the Z, moves the open drawer, and leaves the sealed closure as it was', async () => {
    clock = new Date('2026-12-15T09:00:00Z');
    const till = await openTill(1000);
    const saleId = await sell(till, [{ method: 'card', amount_cents: 3000 }]);
    clock = new Date('2026-12-15T18:00:00Z');
    const [, closure] = await closeDay();
    const zNumber = closure.closure_number as number;
    const [, sealedBefore] = await call(`/fiscal-closures/daily/${zNumber}/report`);

    // The drawer is still open, the day sealed: in place is refused, the owner regularises.
    expect(codeOf(await correct(saleId, till, [{ method: 'cash', amount_cents: 3000 }]))).toEqual([409, 'PAYMENT_CORRECTION_DAY_SEALED']);
    const card = [{ method: 'card', amount_cents: 3000 }];
    const cash = [{ method: 'cash', amount_cents: 3000 }];
    expect(codeOf(await regularise(saleId, { previous: card, next: cash, expected_tier: 'regularise_neutral' }))).toEqual([409, 'REGULARISATION_STALE']);
    clock = new Date('2026-12-15T19:00:00Z');
    const [status, done] = await regularise(saleId, { previous: card, next: cash, expected_tier: 'regularise_drawer' });
    expect([status, done.sale_closure]).toEqual([201, { period_type: 'daily', closure_number: zNumber }]);
    expect(codeOf(await regularise(saleId, { previous: card, next: cash, expected_tier: 'regularise_drawer' }))).toEqual([409, 'REGULARISATION_STALE']);

    const entry = standin.db.prepare('SELECT occurred_at, cash_session_id, payload FROM journal_entries WHERE id = ?').get(done.journal_entry_id) as { occurred_at: string; cash_session_id: string; payload: string };
    expect(entry.occurred_at).toBe('2026-12-15T19:00:00.000Z');
    expect(JSON.parse(entry.payload)).toMatchObject({ correction_kind: 'settlement_regularisation', tier: 'regularise_drawer', moves_drawer: true, sale_closure: { closure_number: zNumber }, reason: 'Erreur de moyen' });
    expect(await expectedCash(till)).toBe(4000);
    expect(await recordPayments(saleId)).toEqual([['cash', 3000]]);

    // The sealed figures stay; only the still open drawer listed beside them moved.
    const [, sealedAfter] = await call(`/fiscal-closures/daily/${zNumber}/report`);
    for (const part of ['figures', 'settlements', 'seal']) expect(sealedAfter[part], part).toEqual(sealedBefore[part]);
    // The next day's closure counts the money moved from card to cash, and no sale.
    clock = new Date('2026-12-16T18:00:00Z');
    const [, nextPreview] = await call('/fiscal-closures/daily/preview');
    expect(nextPreview).toMatchObject({ ticket_count: 0, net_ttc_cents: 0, settlements: expect.arrayContaining([{ method: 'card', amount_cents: -3000 }, { method: 'cash', amount_cents: 3000 }]) });
    // Statistics of the sale's day count it under the method it was settled by.
    const [, stats] = await call('/stats/summary?from=2026-12-15T00:00:00Z&to=2026-12-15T23:00:00Z');
    const methods = (stats.payment_methods as Json[]).filter((row) => row.method === 'card' || row.method === 'cash');
    expect(methods).toEqual([expect.objectContaining({ method: 'cash', amount_cents: 3000, count: 1 })]);
  });

  test('once the drawer is closed moves no drawer; refusals come by owner, reason, cheque and tier', async () => {
    clock = new Date('2026-12-17T09:00:00Z');
    const till = await openTill();
    const saleId = await sell(till, [{ method: 'cash', amount_cents: 1000 }, { method: 'check', amount_cents: 2000, cheque_number: '0001' }]);
    const inPlace = await sell(till, [{ method: 'cash', amount_cents: 3000 }]);
    const current = [{ method: 'cash', amount_cents: 1000 }, { method: 'check', amount_cents: 2000 }];
    const toCard = { previous: current, next: [{ method: 'card', amount_cents: 1000 }, { method: 'check', amount_cents: 2000 }], expected_tier: 'regularise_neutral' };
    expect(codeOf(await regularise(inPlace, { previous: [{ method: 'cash', amount_cents: 3000 }], next: [{ method: 'card', amount_cents: 3000 }], expected_tier: 'regularise_drawer' }))).toEqual([409, 'REGULARISATION_USE_IN_PLACE']);
    expect((await call('/sessions/close', { till, body: { counted_cash_cents: 4000 } }))[0]).toBe(200);
    const closedExpected = standin.db.prepare("SELECT expected_cash_cents FROM cash_sessions WHERE terminal_id = ? AND status = 'closed'").get(till.id);

    const operator = standin.token({ sub: standin.addUser('operator', { can_refund: true }) });
    const cases: [string, Promise<[number, Json]>, [number, string]][] = [
      ['an operator', regularise(saleId, toCard, operator), [403, 'OWNER_ROLE_REQUIRED']],
      ['a short reason', regularise(saleId, { ...toCard, reason: ' ab ' }), [400, 'REGULARISATION_REASON_REQUIRED']],
      ['an unknown tier', regularise(saleId, { ...toCard, expected_tier: 'in_place' }), [400, 'INVALID_PAYMENT_REGULARISATION']],
      ['payments it never had', regularise(saleId, { ...toCard, previous: [{ method: 'cash', amount_cents: 3000 }] }), [409, 'REGULARISATION_STALE']],
      ['the cheque in hand', regularise(saleId, { ...toCard, next: [{ method: 'cash', amount_cents: 3000 }] }), [409, 'REGULARISATION_CHEQUE_IN_HAND']],
      ['a new cheque', regularise(saleId, { ...toCard, next: [{ method: 'check', amount_cents: 3000 }] }), [409, 'REGULARISATION_CHEQUE_IN_HAND']],
      ['another total', regularise(saleId, { ...toCard, next: [{ method: 'card', amount_cents: 1000 }] }), [409, 'PAYMENT_CORRECTION_TOTAL_CHANGED']],
    ];
    for (const [name, reply, expected] of cases) expect(codeOf(await reply), name).toEqual(expected);

    const [, cheques] = await call('/cheques');
    const cheque = (cheques as unknown as Json[]).find((row) => row.sale_id === saleId)!;
    expect((await call('/cheques/deposits', { till, body: { cheque_ids: [cheque.id], deposited_on: '2026-12-17' } }))[0]).toBe(201);
    expect(codeOf(await regularise(saleId, { ...toCard, next: [{ method: 'cash', amount_cents: 3000 }] }))).toEqual([409, 'CHEQUE_ALREADY_DEPOSITED']);

    const [status, done] = await regularise(saleId, toCard);
    expect([status, done.sale_closure]).toEqual([201, null]);
    const entry = standin.db.prepare('SELECT cash_session_id, payload FROM journal_entries WHERE id = ?').get(done.journal_entry_id) as { cash_session_id: string | null; payload: string };
    expect([entry.cash_session_id, JSON.parse(entry.payload).moves_drawer]).toEqual([null, false]);
    expect(standin.db.prepare("SELECT expected_cash_cents FROM cash_sessions WHERE terminal_id = ? AND status = 'closed'").get(till.id)).toEqual(closedExpected);
    expect(await recordPayments(saleId)).toEqual([['check', 2000], ['card', 1000]]);
  });
});

test('the refunds a sale can still take follow its payments as corrected', async () => {
  const till = await openTill();
  const saleId = await sell(till, [{ method: 'cash', amount_cents: 3000 }]);
  expect((await correct(saleId, till, [{ method: 'card', amount_cents: 2000 }, { method: 'cash', amount_cents: 1000 }]))[0]).toBe(201);
  const [, record] = await call(`/sales/${saleId}`);
  expect(record.keyed_card_refund).toEqual({ paid_cents: 2000, refunded_cents: 0, refundable_cents: 2000 });
});

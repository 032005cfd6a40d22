import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { readChain, verifyChain } from '../journal/chain.ts';
import { startStandin, type RunningStandin, type JsonCall, type Json } from '../testing/fixture.ts';

type Till = { id: string; token: string };

let standin: RunningStandin;
let clock = new Date('2026-12-14T08:00:00Z');
let article = '';
beforeAll(async () => {
  standin = await startStandin({ now: () => clock });
  article = standin.addArticle({ name: 'Chambre à air' }, clock.toISOString());
});
afterAll(() => standin.close());

const call = (path: string, { till, ...init }: JsonCall & { till?: Till } = {}) => standin.call(path, { ...init, register: till?.token });
const codeOf = ([status, body]: [number, Json]) => [status, String(body.message).split(':')[0]];

const openTill = (): Promise<Till> => standin.openTill(5000);

/** Two inner tubes at 10 € paid as given. */
async function sell(till: Till, payments: Json[]) {
  const [, sale] = await call('/sales', {
    till,
    body: { lines: [{ product_id: article, product_name: 'Chambre à air', quantity: 2, unit_ttc_cents: 1000, vat_rate: 20 }], payments, idempotency_key: randomUUID() },
  });
  expect(sale.message).toBeUndefined();
  const { journal_entry_id: entryId } = standin.db.prepare('SELECT journal_entry_id FROM sales WHERE id = ?').get(sale.id) as { journal_entry_id: string };
  const { id: lineId } = standin.db.prepare('SELECT id FROM sale_lines WHERE sale_id = ?').get(sale.id) as { id: string };
  return { saleId: sale.id as string, entryId, lineId };
}

/** One of the sale's two tubes refunded as asked; the refund's entry id. */
async function refundOne(till: Till, sold: { entryId: string; lineId: string }, body: Json): Promise<string> {
  const [status, refunded] = await call(`/sale/${sold.entryId}/refund`, { till, body: { lines: [{ sale_line_id: sold.lineId, quantity: 1 }], idempotency_key: randomUUID(), ...body } });
  expect([status, refunded.message]).toEqual([201, undefined]);
  return refunded.journal_entry_id as string;
}

async function soldAndRefunded(till: Till, payments: Json[], refundBody: Json): Promise<{ saleId: string; refundId: string }> {
  const sold = await sell(till, payments);
  return { saleId: sold.saleId, refundId: await refundOne(till, sold, refundBody) };
}

const keyedAndCash = [{ method: 'card', amount_cents: 1500 }, { method: 'cash', amount_cents: 500 }];
const correct = (refundId: string, till: Till | undefined, previous: Json[], next: Json[], extra: Json = {}) =>
  call(`/sale/refund/${refundId}/payments`, { till, body: { previous, next, idempotency_key: randomUUID(), ...extra } });
const expectedOf = async (till: Till) => (await call('/sessions/current', { till }))[1].expected_cash as Json;
const cashLeg = (amount_cents: number) => ({ method: 'cash', amount_cents });
const keyedLeg = (amount_cents: number) => ({ method: 'card_manual', amount_cents });

describe('correcting a refund’s legs in place', () => {
  test('moves part of a cash refund onto the external terminal: the drawer, the card total and the sale’s keyed capacity follow', async () => {
    const till = await openTill();
    const { saleId, refundId } = await soldAndRefunded(till, keyedAndCash, { mode: 'cash_back' });
    expect(await expectedOf(till)).toMatchObject({ expected_cash_cents: 4500, cash_refunds_cents: 1000, card_refunds_cents: 0 });

    const body = { previous: [cashLeg(1000)], next: [keyedLeg(600), cashLeg(400)], reason: 'Payé sur le TPE', idempotency_key: randomUUID() };
    const first = await call(`/sale/refund/${refundId}/payments`, { till, body });
    expect(first[0]).toBe(201);
    expect(await call(`/sale/refund/${refundId}/payments`, { till, body })).toEqual(first);
    expect(await expectedOf(till)).toMatchObject({ expected_cash_cents: 5100, cash_refunds_cents: 400, card_refunds_cents: 600 });
    expect((await call(`/sales/${saleId}`))[1].keyed_card_refund).toEqual({ paid_cents: 1500, refunded_cents: 600, refundable_cents: 900 });
    const corrections = readChain(standin.db, standin.shop.establishmentId, till.id).filter((entry) => entry.entry_type === 'correction');
    expect(corrections).toHaveLength(1);
    expect(JSON.parse(corrections[0]!.payload)).toMatchObject({
      correction_kind: 'refund_payment_breakdown',
      refund_entry_id: refundId,
      legs: [keyedLeg(600), cashLeg(400)],
      settlements: expect.arrayContaining([{ method: 'cash', amount_cents: 600 }, { method: 'card', amount_cents: -600 }]),
      reason: 'Payé sur le TPE',
    });

    // The next correction starts from the corrected legs; the sale can no longer drop its keyed card below what went back on it.
    expect(codeOf(await correct(refundId, till, [cashLeg(1000)], [keyedLeg(1000)]))).toEqual([409, 'REFUND_CORRECTION_STALE']);
    expect((await correct(refundId, till, [cashLeg(400), keyedLeg(600)], [keyedLeg(1000)]))[0]).toBe(201);
    const saleCorrection = (payments: Json[]) => call(`/sales/${saleId}/payments`, { till, body: { payments, idempotency_key: randomUUID() } });
    expect(codeOf(await saleCorrection([{ method: 'card', amount_cents: 900 }, { method: 'cash', amount_cents: 1100 }]))).toEqual([409, 'PAYMENT_CORRECTION_BELOW_CARD_REFUNDED']);
    expect((await saleCorrection([{ method: 'card', amount_cents: 1000 }, { method: 'cash', amount_cents: 1000 }]))[0]).toBe(201);
    expect(verifyChain(readChain(standin.db, standin.shop.establishmentId, till.id)).valid).toBe(true);
  });

  test('refuses by the body, the legs and the drawer', async () => {
    const till = await openTill();
    const other = await openTill();
    const { refundId } = await soldAndRefunded(till, [{ method: 'card', amount_cents: 500 }, { method: 'cash', amount_cents: 1500 }], { mode: 'cash_back' });
    const was = [cashLeg(1000)];
    const cases: [string, Promise<[number, Json]>, [number, string]][] = [
      ['a method that does not move', correct(refundId, till, was, [{ method: 'card', amount_cents: 1000 }]), [400, 'INVALID_REFUND_CORRECTION']],
      ['a method twice', correct(refundId, till, was, [cashLeg(500), cashLeg(500)]), [400, 'INVALID_REFUND_CORRECTION']],
      ['a leg of nothing', correct(refundId, till, was, [cashLeg(1000), keyedLeg(0)]), [400, 'INVALID_REFUND_CORRECTION']],
      ['an empty reason', correct(refundId, till, was, [keyedLeg(400), cashLeg(600)], { reason: '  ' }), [400, 'INVALID_REFUND_CORRECTION']],
      ['another total', correct(refundId, till, was, [cashLeg(900)]), [409, 'REFUND_CORRECTION_TOTAL_CHANGED']],
      ['the same leg', correct(refundId, till, was, [cashLeg(1000)]), [409, 'REFUND_CORRECTION_UNCHANGED']],
      ['more than was keyed', correct(refundId, till, was, [keyedLeg(600), cashLeg(400)]), [409, 'REFUND_CORRECTION_ABOVE_CARD_CAPACITY']],
      ['another till', correct(refundId, other, was, [keyedLeg(400), cashLeg(600)]), [409, 'REFUND_CORRECTION_OTHER_DRAWER']],
      ['no legs before', correct(refundId, till, [], [cashLeg(1000)]), [400, 'INVALID_REFUND_CORRECTION']],
    ];
    for (const [name, reply, expected] of cases) expect(codeOf(await reply), name).toEqual(expected);

    expect((await call('/sessions/close', { till, body: { counted_cash_cents: 0 } }))[0]).toBe(200);
    expect(codeOf(await correct(refundId, till, was, [keyedLeg(400), cashLeg(600)]))).toEqual([409, 'REFUND_CORRECTION_SESSION_CLOSED']);
    // A credit note made with no drawer open has no drawer to correct.
    const sold = await sell(other, [{ method: 'cash', amount_cents: 2000 }]);
    expect((await call('/sessions/close', { till: other, body: { counted_cash_cents: 7000 } }))[0]).toBe(200);
    const drawerless = await refundOne(other, sold, { mode: 'credit_note' });
    expect(codeOf(await correct(drawerless, other, [cashLeg(1000)], [keyedLeg(1000)]))).toEqual([409, 'REFUND_CORRECTION_NO_SESSION']);
  });
});

describe('regularising a refund’s legs', () => {
  test('after the day’s closure lands today with the Z, moves the still open drawer, and leaves the closure as sealed', async () => {
    clock = new Date('2026-12-15T09:00:00Z');
    const till = await openTill();
    const { refundId } = await soldAndRefunded(till, keyedAndCash, { mode: 'cash_back' });
    clock = new Date('2026-12-15T18:00:00Z');
    const [, closure] = await call('/fiscal-closures/daily/close', { body: {} });
    const [, sealedBefore] = await call(`/fiscal-closures/daily/${closure.closure_number}/report`);
    expect(codeOf(await correct(refundId, till, [cashLeg(1000)], [keyedLeg(1000)]))).toEqual([409, 'REFUND_CORRECTION_DAY_SEALED']);

    const regularise = (body: Json) => call(`/sale/refund/${refundId}/payment-regularisations`, { body: { idempotency_key: randomUUID(), reason: 'Rendu sur le TPE', previous: [cashLeg(1000)], next: [keyedLeg(1000)], ...body } });
    expect(codeOf(await regularise({ expected_tier: 'regularise_neutral' }))).toEqual([409, 'REGULARISATION_STALE']);
    expect(codeOf(await regularise({ expected_tier: 'regularise_drawer', previous: [cashLeg(900)] }))).toEqual([409, 'REGULARISATION_STALE']);
    expect(codeOf(await regularise({ expected_tier: 'regularise_drawer', reason: 'x' }))).toEqual([400, 'REGULARISATION_REASON_REQUIRED']);
    clock = new Date('2026-12-15T19:00:00Z');
    const [status, done] = await regularise({ expected_tier: 'regularise_drawer' });
    expect([status, done.entry_closure]).toEqual([201, { period_type: 'daily', closure_number: closure.closure_number }]);
    const entry = standin.db.prepare('SELECT occurred_at, payload FROM journal_entries WHERE id = ?').get(done.journal_entry_id) as { occurred_at: string; payload: string };
    expect(entry.occurred_at).toBe('2026-12-15T19:00:00.000Z');
    expect(JSON.parse(entry.payload)).toMatchObject({ correction_kind: 'settlement_regularisation', target: 'refund', moves_drawer: true, entry_closure: { closure_number: closure.closure_number } });
    expect(await expectedOf(till)).toMatchObject({ cash_refunds_cents: 0, card_refunds_cents: 1000 });
    const [, sealedAfter] = await call(`/fiscal-closures/daily/${closure.closure_number}/report`);
    for (const part of ['figures', 'settlements', 'seal']) expect(sealedAfter[part], part).toEqual(sealedBefore[part]);
    clock = new Date('2026-12-16T18:00:00Z');
    expect((await call('/fiscal-closures/daily/preview'))[1]).toMatchObject({ net_ttc_cents: 0, settlements: expect.arrayContaining([{ method: 'cash', amount_cents: 1000 }, { method: 'card', amount_cents: -1000 }]) });
  });
});

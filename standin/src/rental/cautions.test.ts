import { randomUUID } from 'node:crypto';
import { MIT_CONSENT_VERSION } from '@tarvo/caisse-core';
import { afterAll, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import { startStandin, type RunningStandin, type JsonCall, type Json } from '../testing/fixture.ts';
import { seedRentalOrders } from './orders.ts';

let standin: RunningStandin;
let till: { id: string; token: string };
beforeAll(async () => {
  standin = await startStandin({ settings: { testRoutes: true } });
  till = standin.addRegister('Comptoir');
  expect((await call('/sessions/open', { body: { opening_float_cents: 10000 } }))[0]).toBe(201);
});
afterAll(() => standin.close());

/** Polls the scripted terminal's card takes by default before it reports the card. */
const CARD_READS_UNTIL_HELD = 2;

// Each test presents its cards on a reader of its own, made this till's default: a card still
// awaited keeps its reader busy.
beforeEach(async () => {
  const reader = { id: `tmr_${randomUUID().slice(0, 8)}`, label: 'Lecteur', default_for: [till.id] };
  expect((await call('/testing/card-terminal', { body: { readers: [reader] } }))[0]).toBe(200);
});

/** Calls go through the shop's till unless `register` names another, or null for none. */
const call = (path: string, { register, ...init }: Omit<JsonCall, 'register'> & { register?: string | null } = {}) =>
  standin.call(path, { ...init, register: register === undefined ? till.token : (register ?? undefined) });

/** A fresh order for each test, so that the order's standing deposits start empty. */
function newOrder(hasReservation = true): string {
  const id = randomUUID();
  standin.db
    .prepare("INSERT INTO rental_orders (id, establishment_id, reference, customer_name, has_reservation, created_at) VALUES (?, ?, 'LOC-T', 'Client', ?, ?)")
    .run(id, standin.shop.establishmentId, hasReservation ? 1 : 0, new Date().toISOString());
  return id;
}

const deposit = (orderId: string, fields: Json, expected: string[] = []) => ({
  order_id: orderId,
  amount_cents: 30000,
  idempotency_key: randomUUID(),
  expected_active_caution_ids: expected,
  ...fields,
});
const take = (body: Json, token?: string) => call('/cautions', { body, token });
const expectedCash = async () => ((await call('/sessions/current'))[1].expected_cash as Json).expected_cash_cents;

describe('taking a deposit', () => {
  test('a card hold waits for the card, then is held; a repeat of the same request answers the first answer', async () => {
    const body = deposit(newOrder(), { method: 'card_hold' });
    const [status, pending] = await take(body);
    expect([status, pending]).toMatchObject([201, { method: 'card_hold', status: 'pending', held_cents: 30000, captured_cents: 0, failure_code: null }]);
    expect(await take(body)).toEqual([201, pending]);
    expect((await call('/cautions/pending'))[1]).toMatchObject({ id: pending.id });

    const reads = [];
    for (let read = 0; read < CARD_READS_UNTIL_HELD; read += 1) reads.push((await call(`/cautions/${pending.id as string}`))[1].status);
    expect(reads.at(-1)).toBe('held');
    expect((await call('/cautions/pending'))[0]).toBe(204);
  });

  test.for([
    ['declined', { outcome: 'decline', polls: 1 }, { status: 'failed', failure_code: 'CAUTION_CARD_DECLINED' }],
    ['declined for authentication', { outcome: 'decline', polls: 1, failure_code: 'CAUTION_CARD_AUTHENTICATION_REQUIRED' }, { status: 'failed', failure_code: 'CAUTION_CARD_AUTHENTICATION_REQUIRED' }],
    ['cancelled on the terminal', { outcome: 'cancel', polls: 1 }, { status: 'canceled', failure_code: 'CAUTION_CANCELED' }],
  ] as const)('a card %s on the terminal ends the deposit with its code', async ([, script, end]) => {
    expect((await call('/testing/card-terminal', { body: { next_payments: [script] } }))[0]).toBe(200);
    const [, pending] = await take(deposit(newOrder(), { method: 'card_hold' }));
    expect((await call(`/cautions/${pending.id as string}`))[1]).toMatchObject(end);
  });

  test('a card deposit needs a free reader of the shop', async () => {
    const [, first] = await take(deposit(newOrder(), { method: 'card_hold' }));
    const [reader] = standin.db.prepare("SELECT reader_id FROM card_payments WHERE purpose = 'caution' ORDER BY created_at DESC LIMIT 1").all() as { reader_id: string }[];
    expect((await take(deposit(newOrder(), { method: 'card_hold' })))[1].message).toMatch(/^READER_CHOICE_REQUIRED/);
    expect((await take(deposit(newOrder(), { method: 'card_hold', reader_id: reader!.reader_id })))[1].message).toMatch(/^READER_BUSY/);
    expect((await take(deposit(newOrder(), { method: 'card_hold', reader_id: 'tmr_other_shop' })))[1].message).toMatch(/^READER_NOT_FOUND/);
    await call(`/cautions/${first.id as string}/cancel`, { body: {} });
  });

  test('the seeded orders are the shop\'s own: the one without a reservation refuses deposits', async () => {
    const [withReservation, , withoutReservation] = standin.shop.rentalOrderIds;
    expect((await take(deposit(withReservation!, { method: 'cheque', cheque_number: '0001' })))[0]).toBe(201);
    expect((await take(deposit(withoutReservation!, { method: 'cash' })))).toEqual([409, { message: 'CAUTION_ORDER_HAS_NO_RESERVATION' }]);
  });

  test.for([
    ['an order of no shop', () => deposit(randomUUID(), { method: 'cash' }), 404, 'ORDER_NOT_FOUND'],
    ['a saved card without consent', () => deposit(newOrder(), { method: 'card_saved' }), 400, 'CAUTION_MIT_CONSENT_REQUIRED'],
    ['a saved card with another consent wording', () => deposit(newOrder(), { method: 'card_saved', mit_consent: true, mit_consent_version: '2025-01-v0' }), 400, 'CAUTION_MIT_CONSENT_REQUIRED'],
    ['a cheque without a number', () => deposit(newOrder(), { method: 'cheque' }), 400, 'CAUTION_INVALID'],
    ['a zero amount', () => deposit(newOrder(), { method: 'cash', amount_cents: 0 }), 400, 'INVALID_AMOUNT'],
    ['an unknown method', () => deposit(newOrder(), { method: 'voucher' }), 400, 'CAUTION_METHOD_UNAVAILABLE'],
    ['deposits the till believes active that are not', () => deposit(newOrder(), { method: 'cash' }, [randomUUID()]), 409, 'CAUTION_SET_CHANGED'],
  ] as const)('refuses %s', async ([, body, status, code]) => {
    const [answer, reply] = await take(body());
    expect(answer).toBe(status);
    expect(String(reply.message).split(':')[0]).toBe(code);
  });

  test('a second card deposit waits for the first; a cheque kept twice is refused; the set must match the service\'s', async () => {
    const order = newOrder();
    const [, first] = await take(deposit(order, { method: 'card_saved', mit_consent: true, mit_consent_version: MIT_CONSENT_VERSION }));
    expect(await take(deposit(order, { method: 'card_hold' }, [first.id as string]))).toEqual([409, { message: 'CAUTION_CARD_PENDING' }]);
    expect(await take(deposit(order, { method: 'cash' }))).toEqual([409, { message: 'CAUTION_SET_CHANGED' }]);

    const [, cheque] = await take(deposit(order, { method: 'cheque', cheque_number: ' 7788 ', cheque_bank: 'Banque A' }, [first.id as string]));
    expect(cheque).toMatchObject({ status: 'active' });
    expect(await take(deposit(newOrder(), { method: 'cheque', cheque_number: '7788', cheque_bank: 'Banque A' }))).toEqual([409, { message: 'CAUTION_CHEQUE_DUPLICATE' }]);
  });

  test('deposits need the right, a till, and for cash its open drawer', async () => {
    const clerk = standin.addUser('operator', { can_take_caution: false });
    expect(await take(deposit(newOrder(), { method: 'cash' }), standin.token({ sub: clerk }))).toEqual([403, { message: 'PERMISSION_DENIED: can_take_caution' }]);
    expect(await call('/cautions', { body: deposit(newOrder(), { method: 'cash' }), register: null })).toEqual([409, { message: 'NO_REGISTER' }]);
    const closed = standin.addRegister('Sans tiroir');
    expect(await call('/cautions', { body: deposit(newOrder(), { method: 'cash' }), register: closed.token })).toEqual([409, { message: 'NO_OPEN_SESSION' }]);
  });

  test('another shop\'s order and deposit are not found', async () => {
    const otherShop = randomUUID();
    standin.db
      .prepare("INSERT INTO establishments (id, company_id, name, currency, locale, legal_country_code, created_at) SELECT ?, company_id, 'Autre', 'EUR', 'fr', 'FR', created_at FROM establishments WHERE id = ?")
      .run(otherShop, standin.shop.establishmentId);
    const [theirOrder] = seedRentalOrders(standin.db, otherShop, new Date().toISOString());
    const theirs = randomUUID();
    standin.db
      .prepare("INSERT INTO cautions (id, establishment_id, order_id, terminal_id, method, status, held_cents, taken_at) VALUES (?, ?, ?, 'x', 'cheque', 'active', 100, ?)")
      .run(theirs, otherShop, theirOrder, new Date().toISOString());
    expect(await take(deposit(theirOrder!, { method: 'cash' }))).toEqual([404, { message: 'ORDER_NOT_FOUND' }]);
    for (const path of [`/cautions/${theirs}`, `/cautions/${theirs}/release`]) {
      expect((await call(path, path.endsWith('release') ? { body: {} } : {}))).toEqual([404, { message: 'CAUTION_NOT_FOUND' }]);
    }
  });
});

describe('settling a deposit', () => {
  async function heldCard(order = newOrder()) {
    const [, caution] = await take(deposit(order, { method: 'card_hold' }));
    for (let read = 0; read < CARD_READS_UNTIL_HELD; read += 1) await call(`/cautions/${caution.id as string}`);
    return caution.id as string;
  }
  const capture = (id: string, body: Json) => call(`/cautions/${id}/capture`, { body: { nature: 'indemnite', reason: 'Roue voilée', ...body } });

  test('a card release answers 202 while the network works, then the deposit reads released', async () => {
    const id = await heldCard();
    expect(await call(`/cautions/${id}/release`, { body: {} })).toMatchObject([202, { status: 'held' }]);
    expect(await call(`/cautions/${id}/release`, { body: {} })).toMatchObject([202, {}]);
    expect((await call(`/cautions/${id}`))[1]).toMatchObject({ status: 'released' });
    expect(await call(`/cautions/${id}/release`, { body: {} })).toEqual([409, { message: 'CAUTION_NOT_HELD' }]);
  });

  test('a part capture of a card shows capturing, then partly captured', async () => {
    const id = await heldCard();
    expect(await capture(id, { amount_cents: 40000 })).toEqual([409, { message: 'CAUTION_AMOUNT_ABOVE_HELD' }]);
    expect(await capture(id, { amount_cents: 12000 })).toMatchObject([202, { status: 'capturing' }]);
    expect(await call(`/cautions/${id}/release`, { body: {} })).toEqual([409, { message: 'CAUTION_NOT_HELD' }]);
    expect((await call(`/cautions/${id}`))[1]).toMatchObject({ status: 'partly_captured', captured_cents: 12000 });
    expect(standin.db.prepare('SELECT capture_nature, capture_reason FROM cautions WHERE id = ?').get(id)).toEqual({ capture_nature: 'indemnite', capture_reason: 'Roue voilée' });
  });

  test.for([
    ['no nature', { nature: undefined }, 'CAUTION_NATURE_REQUIRED'],
    ['a blank reason', { reason: '   ' }, 'CAUTION_REASON_REQUIRED'],
    ['a reason over 500 characters', { reason: 'x'.repeat(501) }, 'CAUTION_REASON_REQUIRED'],
  ] as const)('a capture with %s is refused', async ([, fields, code]) => {
    const id = await heldCard();
    const [status, reply] = await capture(id, { amount_cents: 100, ...fields });
    expect([status, String(reply.message).split(':')[0]]).toEqual([400, code]);
  });

  test('a cheque is captured whole only, at once', async () => {
    const [, cheque] = await take(deposit(newOrder(), { method: 'cheque', cheque_number: randomUUID().slice(0, 8) }));
    expect(await capture(cheque.id as string, { amount_cents: 10000 })).toEqual([409, { message: 'CAUTION_CHEQUE_WHOLE_ONLY' }]);
    expect(await capture(cheque.id as string, { amount_cents: 30000, nature: 'complement_prix' })).toMatchObject([200, { status: 'captured', captured_cents: 30000 }]);
  });

  test('cash comes into the drawer when taken and what is not kept leaves it', async () => {
    const before = (await expectedCash()) as number;
    const [, cash] = await take(deposit(newOrder(), { method: 'cash', amount_cents: 20000 }));
    expect(await expectedCash()).toBe(before + 20000);
    expect(await capture(cash.id as string, { amount_cents: 5000 })).toMatchObject([200, { status: 'partly_captured', captured_cents: 5000 }]);
    expect(await expectedCash()).toBe(before + 5000);
  });

  test('only a deposit waiting for its card can be cancelled, and capturing needs its own right', async () => {
    const [, pending] = await take(deposit(newOrder(), { method: 'card_hold' }));
    expect(await call(`/cautions/${pending.id as string}/cancel`, { body: {} })).toMatchObject([200, { status: 'canceled', failure_code: 'CAUTION_CANCELED' }]);
    expect(await call(`/cautions/${pending.id as string}/cancel`, { body: {} })).toEqual([409, { message: 'CAUTION_NOT_PENDING' }]);

    const id = await heldCard();
    const taker = standin.addUser('operator', { can_take_caution: true });
    const [status] = await call(`/cautions/${id}/capture`, { body: { amount_cents: 100, nature: 'indemnite', reason: 'x' }, token: standin.token({ sub: taker }) });
    expect(status).toBe(403);
  });
});

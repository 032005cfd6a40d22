import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { startStandin, type RunningStandin, type JsonCall, type Json } from '../testing/fixture.ts';

let standin: RunningStandin;
let clock = Date.parse('2026-12-01T10:00:00Z');
beforeAll(async () => {
  standin = await startStandin({ settings: { testRoutes: true }, now: () => new Date(clock) });
});
afterAll(() => standin.close());

type Till = { id: string; token: string };

const call = (path: string, { till, ...init }: JsonCall & { till?: { token: string } } = {}) => standin.call(path, { ...init, register: till?.token });

const script = (body: Json) => call('/testing/card-terminal', { body });
const reader = (id: string, extra: Json = {}) => ({ id, label: `Lecteur ${id}`, ...extra });
const newTill = () => standin.addRegister(`Caisse ${randomUUID().slice(0, 4)}`);
const start = (till: Till, amount: number, readerId?: string) => call('/caisse/payments/card', { body: { amount_cents: amount, ...(readerId ? { reader_id: readerId } : {}) }, till });
const poll = (till: Till, id: unknown) => call(`/caisse/payments/card/${id as string}`, { till });

/** Gives the shop exactly these readers: the earlier tests' readers are made incompatible, out of every choice. */
async function onlyReaders(readers: Json[]) {
  standin.db.prepare("UPDATE card_readers SET compatible = 0 WHERE establishment_id = ?").run(standin.shop.establishmentId);
  expect((await script({ readers }))[0]).toBe(200);
}

describe('the scripted terminal', () => {
  test('the reader a payment goes to, and why one is refused', async () => {
    const till = newTill();
    await onlyReaders([reader('r-a'), reader('r-b'), reader('r-off', { status: 'offline' }), reader('r-held', { busy: true }), reader('r-old', { compatible: false })]);
    const [, readers] = await call('/caisse/payments/card/readers', { till });
    expect(readers).toEqual(
      expect.arrayContaining([
        { id: 'r-a', label: 'Lecteur r-a', compatible: true, status: 'online', busy: false, is_this_till_default: false },
        { id: 'r-held', label: 'Lecteur r-held', compatible: true, status: 'online', busy: true, is_this_till_default: false },
        expect.objectContaining({ id: 'r-old', compatible: false }),
      ]),
    );
    expect(await start(till, 500)).toEqual([409, { message: 'READER_CHOICE_REQUIRED' }]);
    expect(await start(till, 500, 'r-off')).toEqual([409, { message: 'STRIPE_READER_OFFLINE: r-off' }]);
    expect(await start(till, 500, 'r-held')).toEqual([409, { message: 'READER_BUSY: r-held' }]);
    expect(await start(till, 500, 'r-old')).toEqual([404, { message: 'READER_NOT_FOUND: r-old' }]);

    // The till's default reader takes a payment without a choice, and is busy for every till until it ends.
    await script({ readers: [reader('r-a', { default_for: [till.id] })], next_payments: [{ outcome: 'succeed', polls: 1 }] });
    const [status, started] = await start(till, 500);
    expect(status).toBe(201);
    const other = newTill();
    expect(await start(other, 700, 'r-a')).toEqual([409, { message: 'READER_BUSY: r-a' }]);
    const [, seen] = await call('/caisse/payments/card/readers', { till: other });
    expect((seen as unknown as Json[]).find((row) => row.id === 'r-a')).toMatchObject({ busy: true, is_this_till_default: false });
    await poll(till, started.payment_intent_id);
    expect((await start(other, 700, 'r-a'))[0]).toBe(201);
  });

  test('each scripted payment ends as its script says, on its polls or the clock', async () => {
    const till = newTill();
    await onlyReaders([reader(`r-${till.id}`, { default_for: [till.id] })]);
    await script({
      next_payments: [
        { outcome: 'succeed', polls: 3 },
        { outcome: 'decline', polls: 1, failure_code: 'STRIPE_CARD_DECLINED' },
        { outcome: 'cancel', polls: 1 },
        { outcome: 'timeout' },
      ],
    });
    const follow = async (amount: number, polls: number) => {
      const [, { payment_intent_id: id }] = await start(till, amount);
      const states: Json[] = [];
      for (let index = 0; index < polls; index += 1) states.push((await poll(till, id))[1]);
      return states;
    };
    const succeeded = await follow(1200, 3);
    expect(succeeded.map((state) => state.status)).toEqual(['processing', 'processing', 'succeeded']);
    expect(succeeded[2]).toMatchObject({ amount_cents: 1200, card_brand: 'visa', card_last4: '4242' });
    expect((await follow(800, 1))[0]).toMatchObject({ status: 'failed', failure_message: 'STRIPE_CARD_DECLINED' });
    expect((await follow(800, 1))[0]).toMatchObject({ status: 'canceled' });

    const [, { payment_intent_id: slow }] = await start(till, 900);
    expect((await poll(till, slow))[1].status).toBe('processing');
    clock += 89_000;
    expect((await poll(till, slow))[1].status).toBe('processing');
    clock += 1_000;
    expect((await poll(till, slow))[1].status).toBe('timeout');
  });

  test('a start whose answer is lost still runs: the pending lookup finds it, then the orphans once captured', async () => {
    const till = newTill();
    await onlyReaders([reader(`r-${till.id}`, { default_for: [till.id] })]);
    await script({ next_payments: [{ outcome: 'succeed', polls: 1, lose_answer: true }] });
    await expect(start(till, 4500)).rejects.toThrow();
    const [status, pending] = await call('/caisse/payments/card/pending', { till });
    expect(status).toBe(200);
    expect(pending).toMatchObject({ amount_cents: 4500, phase: 'waiting' });
    expect((await call('/caisse/payments/card/pending', { till: newTill() }))[0]).toBe(204);

    expect((await poll(till, pending.payment_intent_id))[1].status).toBe('succeeded');
    expect((await call('/caisse/payments/card/pending', { till }))[0]).toBe(204);
    const [, orphans] = await call('/caisse/payments/card/orphans', { till });
    expect(orphans).toEqual(expect.arrayContaining([expect.objectContaining({ payment_intent_id: pending.payment_intent_id, amount_cents: 4500, card_last4: '4242' })]));
  });

  test('cancelling: once ends an open payment, an ended one stays, another till may not', async () => {
    const till = newTill();
    await onlyReaders([reader(`r-${till.id}`, { default_for: [till.id] })]);
    await script({ next_payments: [{ outcome: 'succeed', polls: 5 }] });
    const [, { payment_intent_id: id }] = await start(till, 300);
    expect(await call(`/caisse/payments/card/${id as string}/cancel`, { body: {}, till: newTill() })).toEqual([403, { message: `CARD_PAYMENT_NOT_THIS_TILL: ${id as string}` }]);
    expect((await call(`/caisse/payments/card/${id as string}/cancel`, { body: {}, till }))[0]).toBe(204);
    expect((await poll(till, id))[1].status).toBe('canceled');
    expect((await call(`/caisse/payments/card/${id as string}/cancel`, { body: {}, till }))[0]).toBe(204);
    expect((await poll(till, id))[1].status).toBe('canceled');
  });
});

describe('refunds, rights and ownership', () => {
  test('a captured payment is refunded once; an open or another shop’s one is not', async () => {
    const till = newTill();
    await onlyReaders([reader(`r-${till.id}`, { default_for: [till.id] })]);
    await script({ next_payments: [{ outcome: 'succeed', polls: 1 }, { outcome: 'succeed', polls: 4 }] });
    const [, { payment_intent_id: id }] = await start(till, 2000);
    await poll(till, id);
    const refund = () => call(`/caisse/payments/card/${id as string}/refund`, { body: {}, till });
    expect(await refund()).toEqual([200, expect.objectContaining({ status: 'refunded' })]);
    expect(await refund()).toEqual([409, { message: `CARD_PAYMENT_ALREADY_REFUNDED: ${id as string}` }]);
    const [, orphans] = await call('/caisse/payments/card/orphans', { till });
    expect((orphans as unknown as Json[]).map((orphan) => orphan.payment_intent_id)).not.toContain(id);

    const [, { payment_intent_id: open }] = await start(till, 2000);
    expect(await call(`/caisse/payments/card/${open as string}/refund`, { body: {}, till })).toEqual([409, { message: `CARD_PAYMENT_NOT_CAPTURED: ${open as string}` }]);

    const foreign = foreignPayment();
    expect(await poll(till, foreign)).toEqual([404, { message: `CARD_PAYMENT_NOT_FOUND: ${foreign}` }]);
    expect((await call(`/caisse/payments/card/${foreign}/refund`, { body: {}, till }))[0]).toBe(404);
  });

  test('an operator needs the right to sell; the control route is closed without the test setting', async () => {
    const till = newTill();
    const seller = standin.addUser('operator', { can_sell: true });
    const viewer = standin.addUser('operator', { can_view_catalogue: true });
    expect((await call('/caisse/payments/card/readers', { till, token: standin.token({ sub: seller }) }))[0]).toBe(200);
    for (const path of ['/caisse/payments/card/readers', '/caisse/payments/card/pending', '/caisse/payments/card/orphans']) {
      expect((await call(path, { till, token: standin.token({ sub: viewer }) }))[0]).toBe(403);
    }
    expect((await call('/caisse/payments/card', { body: { amount_cents: 100 }, till, token: standin.token({ sub: viewer }) }))[0]).toBe(403);
    expect((await script({ readers: [] }))[0]).toBe(200);
    expect((await call('/testing/card-terminal', { body: {}, token: standin.token({ sub: seller }) }))[0]).toBe(403);

    const closed = await startStandin();
    try {
      const reply = await closed.request('/testing/card-terminal', { method: 'POST', body: '{}', token: closed.token() });
      expect(reply.status).toBe(404);
    } finally {
      await closed.close();
    }
  });
});

/** A captured payment of another shop, written behind the service. */
function foreignPayment(): string {
  const at = new Date(clock).toISOString();
  const company = randomUUID();
  const shop = randomUUID();
  const db = standin.db;
  db.prepare('INSERT INTO companies (id, name, created_at) VALUES (?, ?, ?)').run(company, 'Autre SAS', at);
  db.prepare("INSERT INTO establishments (id, company_id, name, currency, locale, legal_country_code, went_live_at, created_at) VALUES (?, ?, 'Autre', 'EUR', 'fr', 'FR', ?, ?)").run(shop, company, at, at);
  db.prepare("INSERT INTO card_readers (id, establishment_id, label, created_at) VALUES (?, ?, 'Ailleurs', ?)").run(`r-${shop}`, shop, at);
  const id = `pi_${shop.replaceAll('-', '')}`;
  db.prepare(
    `INSERT INTO card_payments (id, establishment_id, register_id, reader_id, purpose, amount_cents, status, phase, outcome, polls_left, card_brand, card_last4, created_at)
     VALUES (?, ?, 'elsewhere', ?, 'sale', 1000, 'succeeded', 'done', 'succeed', 0, 'visa', '4242', ?)`,
  ).run(id, shop, `r-${shop}`, at);
  return id;
}

describe('a sale paid on the terminal', () => {
  function addArticle(price: number): string {
    const id = randomUUID();
    const at = new Date(clock).toISOString();
    standin.db
      .prepare(
        `INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, for_sale, eco_part_ttc_cents, created_at, updated_at)
         VALUES (?, ?, 'consumable', 'Chambre à air', ?, 20, NULL, 1, 0, ?, ?)`,
      )
      .run(id, standin.shop.establishmentId, price, at, at);
    return id;
  }

  test('takes a captured payment of its shop once, for its amount', async () => {
    const till = newTill();
    expect((await call('/sessions/open', { body: { opening_float_cents: 0 }, till }))[0]).toBe(201);
    await onlyReaders([reader(`r-${till.id}`, { default_for: [till.id] })]);
    await script({ next_payments: [{ outcome: 'succeed', polls: 1 }, { outcome: 'succeed', polls: 5 }] });
    const product = addArticle(3000);
    const [, { payment_intent_id: captured }] = await start(till, 2000);
    await poll(till, captured);
    const [, { payment_intent_id: open }] = await start(till, 2000);
    const sale = (intent: unknown, amount = 2000) => ({
      idempotency_key: randomUUID(),
      lines: [{ product_id: product, product_name: 'x', quantity: 1, unit_ttc_cents: 3000, vat_rate: 20 }],
      payments: [
        { method: 'cash', amount_cents: 3000 - amount },
        { method: 'card_stripe', amount_cents: amount, stripe_payment_intent_id: intent },
      ],
    });
    const refusals: [unknown, number, number, string][] = [
      [captured, 2500, 422, 'CARD_PAYMENT_AMOUNT_MISMATCH: 2500 for 2000'],
      [open, 2000, 409, `CARD_PAYMENT_NOT_CAPTURED: ${open as string}`],
      [foreignPayment(), 1000, 404, 'CARD_PAYMENT_NOT_FOUND'],
      [undefined, 2000, 422, 'CARD_PAYMENT_ID_REQUIRED'],
    ];
    for (const [intent, amount, status, message] of refusals) {
      const [got, body] = await call('/sales', { body: sale(intent, amount), till });
      expect([got, String(body.message).startsWith(message)]).toEqual([status, true]);
    }
    expect((await call('/sales', { body: sale(captured), till }))[0]).toBe(201);
    expect(await call('/sales', { body: sale(captured), till })).toEqual([409, { message: `CARD_PAYMENT_ATTACHED: ${captured as string}` }]);
    const [, orphans] = await call('/caisse/payments/card/orphans', { till });
    expect((orphans as unknown as Json[]).map((orphan) => orphan.payment_intent_id)).not.toContain(captured);
    expect(await call(`/caisse/payments/card/${captured as string}/refund`, { body: {}, till })).toEqual([409, { message: `CARD_PAYMENT_ATTACHED: ${captured as string}` }]);
  });
});

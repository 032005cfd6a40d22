import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { giftCardArticleId } from '../storedValue/sale-gift-cards.ts';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';

let standin: RunningStandin;
let till: { id: string; token: string };
beforeAll(async () => {
  standin = await startStandin({ settings: { testRoutes: true } });
  till = standin.addRegister('Caisse retours');
  expect((await call('POST', '/sessions/open', { opening_float_cents: 10_000 })).status).toBe(201);
});
afterAll(() => standin.close());

type Json = Record<string, unknown>;

async function call(method: string, path: string, body?: unknown, token = standin.token()) {
  const reply = await standin.request(path, { method, ...(body === undefined ? {} : { body: JSON.stringify(body) }), token, headers: { 'X-Register': till.token } });
  return { status: reply.status, body: (await reply.json()) as Json };
}

function addArticle(price: number, stock = 20) {
  const id = randomUUID();
  const at = new Date().toISOString();
  standin.db
    .prepare("INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, created_at, updated_at) VALUES (?, ?, 'consumable', ?, ?, 20, ?, ?, ?)")
    .run(id, standin.shop.establishmentId, `Article ${price}`, price, stock, at, at);
  return id;
}

const line = (productId: string, price: number, quantity = 1) => ({ product_id: productId, product_name: 'Article', quantity, unit_ttc_cents: price, vat_rate: 20 });

/** A sale of one article at that price, paid in cash, as a return reads it. */
async function soldFor(price: number, customerId?: string) {
  const sold = await call('POST', '/sales', { lines: [line(addArticle(price), price)], payments: [{ method: 'cash', amount_cents: price }], idempotency_key: randomUUID(), ...(customerId ? { customer_id: customerId } : {}) });
  expect(sold.status).toBe(201);
  const returnable = (await call('GET', `/returns/sale/${sold.body.id}`)).body as { sale_entry_id: string; lines: { sale_line_id: string }[] };
  return { entry: returnable.sale_entry_id, lineId: returnable.lines[0]!.sale_line_id };
}

const returnOf = (sold: { entry: string; lineId: string }, settlement: string, replacement: Json | null, extra: Json = {}) => ({
  origin: { sale_entry_id: sold.entry },
  refund: { lines: [{ sale_line_id: sold.lineId, quantity: 1 }], packs: [] },
  settlement,
  replacement,
  ...extra,
});

const refundsOf = (entry: string) => (standin.db.prepare("SELECT count(*) AS n FROM sale_refunds r JOIN sales s ON s.id = r.sale_id WHERE s.journal_entry_id = ?").get(entry) as { n: number }).n;

describe('an exchange recorded with its return', () => {
  test('30,00 € back for a 50,00 € article: the precheck asks nothing, 20,00 € are collected, the credit note pays the rest of the new sale', async () => {
    const sold = await soldFor(3_000);
    const jacket = addArticle(5_000);
    const [checked] = [await call('POST', '/returns/precheck', returnOf(sold, 'credit_note', { lines: [line(jacket, 5_000)] }))];
    expect(checked.body).toMatchObject({ refusal: null, settlement: { returned_cents: 3_000, new_total_cents: 5_000, credit_applied_cents: 3_000, to_collect_cents: 2_000, leftover_cents: 0, cash_out_cents: 0 } });
    const recorded = await call('POST', '/returns', { idempotency_key: randomUUID(), ...returnOf(sold, 'credit_note', { lines: [line(jacket, 5_000)], payments: [{ method: 'cash', amount_cents: 2_000 }] }) });
    expect(recorded.status).toBe(201);
    expect(recorded.body).toMatchObject({ state: 'recorded', refund: { amount_cents: 3_000, mode: 'credit_note', credit_note: { remaining_cents: 3_000 } }, sale: { total_ttc_cents: 5_000 } });
    const payments = standin.db.prepare('SELECT method, amount_cents FROM sale_payments WHERE sale_id = ? ORDER BY position').all((recorded.body.sale as Json).id);
    expect(payments).toEqual([{ method: 'cash', amount_cents: 2_000 }, { method: 'credit_note', amount_cents: 3_000 }]);
    const note = standin.db.prepare("SELECT balance_cents FROM stored_values WHERE kind = 'credit_note' AND sale_id = (SELECT id FROM sales WHERE journal_entry_id = ?)").get(sold.entry);
    expect(note).toEqual({ balance_cents: 0 });
  });

  test('the new sale\'s receipt names the refund it was exchanged for', async () => {
    const sold = await soldFor(3_000);
    const recorded = await call('POST', '/returns', { idempotency_key: randomUUID(), ...returnOf(sold, 'credit_note', { lines: [line(addArticle(5_000), 5_000)], payments: [{ method: 'cash', amount_cents: 2_000 }] }) });
    expect(recorded.status).toBe(201);
    const printed = await call('POST', `/sales/${(recorded.body.sale as Json).id}/receipt/print`, { columns: 48 });
    const texts = (printed.body.rows as { kind: string; text?: string }[]).flatMap((row) => (row.kind === 'text' ? [row.text!] : []));
    expect(texts).toContainEqual(expect.stringMatching(new RegExp(`^Échange — retour\\s+${recorded.body.refund_receipt_number as string}$`)));
    // A sale of its own names no refund.
    const plain = await call('POST', '/sales', { lines: [line(addArticle(1_000), 1_000)], payments: [{ method: 'cash', amount_cents: 1_000 }], idempotency_key: randomUUID() });
    const own = await call('POST', `/sales/${plain.body.id}/receipt/print`, { columns: 48 });
    expect(JSON.stringify(own.body.rows)).not.toContain('Échange');
  });

  test.each([
    ['a credit note of 20,00 €', 'credit_note', { refund: { mode: 'credit_note', credit_note: { remaining_cents: 5_000 } }, settlement: { leftover_cents: 2_000, cash_out_cents: 0 } }, 2_000],
    ['20,00 € handed back in cash', 'cash_back', { refund: { mode: 'cash_back', credit_note: null }, settlement: { leftover_cents: 0, cash_out_cents: 2_000, cash_netted_cents: 3_000 } }, null],
  ])('50,00 € back for 30,00 €, as %s', async (_, mode, reply, noteLeft) => {
    const sold = await soldFor(5_000);
    const bell = addArticle(3_000);
    const recorded = await call('POST', '/returns', { idempotency_key: randomUUID(), ...returnOf(sold, mode, { lines: [line(bell, 3_000)], payments: [] }) });
    expect([recorded.status, recorded.body.message]).toEqual([201, undefined]);
    expect(recorded.body).toMatchObject(reply);
    const note = standin.db.prepare("SELECT balance_cents FROM stored_values WHERE kind = 'credit_note' AND sale_id = (SELECT id FROM sales WHERE journal_entry_id = ?)").get(sold.entry) as { balance_cents: number } | undefined;
    expect(note?.balance_cents ?? null).toBe(noteLeft);
  });

  test('a lost answer retried with the same key gets the first answer: one refund, one new sale', async () => {
    const sold = await soldFor(3_000);
    const body = { idempotency_key: randomUUID(), ...returnOf(sold, 'credit_note', { lines: [line(addArticle(5_000), 5_000)], payments: [{ method: 'cash', amount_cents: 2_000 }] }) };
    const first = await call('POST', '/returns', body);
    const again = await call('POST', '/returns', body);
    expect([first.status, again.status]).toEqual([201, 201]);
    expect((again.body.sale as Json).id).toBe((first.body.sale as Json).id);
    expect(String((again.body.refund as { credit_note: { code: string } }).credit_note.code)).toContain('•');
    expect(refundsOf(sold.entry)).toBe(1);
    // The same key for another return is refused.
    const other = await call('POST', '/returns', { ...body, settlement: 'cash_back' });
    expect(String(other.body.message).split(':')[0]).toBe('RETURN_KEY_REUSED');
  });

  test('a new sale the service refuses keeps the refund; the retry with the same key records the sale without refunding again', async () => {
    const sold = await soldFor(3_000);
    // A till without an open drawer can issue the credit note, not sell.
    const closed = standin.addRegister('Sans caisse');
    const atClosed = async (method: string, path: string, body: unknown) => {
      const reply = await standin.request(path, { method, body: JSON.stringify(body), token: standin.token(), headers: { 'X-Register': closed.token } });
      return { status: reply.status, body: (await reply.json()) as Json };
    };
    const body = { idempotency_key: randomUUID(), ...returnOf(sold, 'credit_note', { lines: [line(addArticle(5_000), 5_000)], payments: [{ method: 'check', amount_cents: 2_000 }] }) };
    const partial = await atClosed('POST', '/returns', body);
    expect([partial.status, partial.body.state, partial.body.failure]).toEqual([409, 'refund_only', { code: 'NO_OPEN_SESSION' }]);
    expect(refundsOf(sold.entry)).toBe(1);
    expect((await atClosed('POST', '/sessions/open', { opening_float_cents: 0 })).status).toBe(201);
    const retried = await atClosed('POST', '/returns', body);
    expect([retried.status, retried.body.state]).toEqual([201, 'recorded']);
    expect(retried.body.refund).toMatchObject({ journal_entry_id: (partial.body.refund as Json).journal_entry_id });
    expect(refundsOf(sold.entry)).toBe(1);
  });

  /** A 100,00 € sale paid 60,00 € in cash and 40,00 € by a traded-in bike, in `quantity` units. */
  async function tradedInSale(quantity = 1) {
    const article = (await call('POST', '/trade-ins/article', { kind: 'bike', brand: 'Lapierre', model: 'Sensium' })).body;
    const bike = addArticle(10_000 / quantity);
    const seller = { seller_kind: 'private', full_name: 'Camille Martin', address_line: '3 rue des Lilas', postal_code: '69003', city: 'Lyon', country_code: 'FR', id_document_kind: 'national_id', id_document_number: 'X4RTBPFW4', id_document_issued_on: '2019-05-02' };
    const sold = await call('POST', '/sales', {
      lines: [line(bike, 10_000 / quantity, quantity)],
      trade_ins: [{ product_id: article.product_id, condition: 'used', value_cents: 4_000, resale_price_cents: 9_000, kind: 'bike', brand: 'Lapierre', model: 'Sensium' }],
      trade_in_seller: seller,
      payments: [{ method: 'trade_in', amount_cents: 4_000 }, { method: 'cash', amount_cents: 6_000 }],
      idempotency_key: randomUUID(),
    });
    expect(sold.status).toBe(201);
    const returnable = (await call('GET', `/returns/sale/${sold.body.id}`)).body as { sale_entry_id: string; lines: { sale_line_id: string }[]; trade_in: { objects: { trade_in_id: string }[] } };
    const object = returnable.trade_in.objects[0]!.trade_in_id;
    const stockOf = () => (standin.db.prepare('SELECT stock_qty FROM products WHERE id = ?').get(article.product_id) as { stock_qty: number }).stock_qty;
    const unwound = () => standin.db.prepare('SELECT outcome, amount_cents FROM trade_in_returns WHERE trade_in_id = ?').get(object) ?? null;
    return { saleId: sold.body.id as string, sold: { entry: returnable.sale_entry_id, lineId: returnable.lines[0]!.sale_line_id }, object, stockOf, unwound };
  }

  test.each([
    ['kept by the shop: its 40,00 € on the credit note, 60,00 € in cash', 'avoir', { cash_out_cents: 6_000, leftover_cents: 4_000 }, [{ method: 'trade_in_return', amount_cents: 4_000 }, { method: 'cash', amount_cents: 6_000 }], 4_000, null, 0],
    ['given back: the bike goes back for its 40,00 €, 60,00 € in cash, no credit', 'give_back', { cash_out_cents: 6_000, leftover_cents: 0 }, [{ method: 'trade_in_return', amount_cents: 4_000, outcome: 'give_back' }, { method: 'cash', amount_cents: 6_000 }], null, { outcome: 'given_back', amount_cents: 4_000 }, -1],
    ['paid back: its 40,00 € in cash with the rest, no credit', 'money', { cash_out_cents: 10_000, leftover_cents: 0 }, [{ method: 'trade_in_return', amount_cents: 4_000, outcome: 'money' }, { method: 'cash', amount_cents: 6_000 }], null, { outcome: 'money_refund', amount_cents: 4_000 }, 0],
  ])('a sale paid 60,00 € cash and 40,00 € by trade-in, fully returned in cash, the bike %s', async (_, outcome, figures, legs, credit, unwound, stockMoved) => {
    const sale = await tradedInSale();
    const stockBefore = sale.stockOf();
    const expectedCash = async () => ((await call('GET', '/sessions/current')).body.expected_cash as { expected_cash_cents: number }).expected_cash_cents;
    const cashBefore = await expectedCash();
    const body = returnOf(sale.sold, 'cash_back', null, { trade_in_outcomes: [{ trade_in_id: sale.object, outcome }] });
    const checked = await call('POST', '/returns/precheck', body);
    expect(checked.body).toMatchObject({ refusal: null, settlement: { returned_cents: 10_000, ...figures } });
    const recorded = await call('POST', '/returns', { idempotency_key: randomUUID(), ...body });
    expect(recorded.body).toMatchObject({ state: 'recorded', refund: { amount_cents: 10_000, settlement: { trade_in_share_cents: 4_000, trade_in_degraded: false } }, settlement: figures });
    const refund = recorded.body.refund as { credit_note: { remaining_cents: number } | null; settlement: { legs: Json[]; trade_in_unwound: Json[] } };
    expect(refund.settlement.legs.map(({ trade_in_id: _id, ...leg }) => leg)).toEqual(legs);
    expect(refund.credit_note?.remaining_cents ?? null).toBe(credit);
    expect(refund.settlement.trade_in_unwound).toHaveLength(unwound ? 1 : 0);
    expect([sale.unwound(), sale.stockOf() - stockBefore]).toEqual([unwound, stockMoved]);
    // What left the drawer is what the customer got in cash.
    expect((await expectedCash()) - cashBefore).toBe(-figures.cash_out_cents);
    // Unwound once: the object can then only stay as credit.
    const again = (await call('GET', `/returns/sale/${sale.saleId}`)).body as { trade_in: { objects: { outcomes: string[] }[] } };
    expect(again.trade_in.objects[0]!.outcomes).toEqual(unwound ? ['avoir'] : ['avoir', 'give_back', 'money']);
  });

  test('money for a traded-in object is an owner’s call; a half return cannot give the bike back, which stays as credit', async () => {
    const whole = await tradedInSale();
    const operator = standin.addUser('operator', { can_refund: true, can_sell: true });
    const moneyBody = returnOf(whole.sold, 'cash_back', null, { trade_in_outcomes: [{ trade_in_id: whole.object, outcome: 'money' }] });
    const asOperator = await call('POST', '/returns/precheck', moneyBody, standin.token({ sub: operator }));
    expect(asOperator.body.refusal).toBe('RETURN_TRADE_IN_MONEY_OWNER_ONLY');
    const refused = await call('POST', '/returns', { idempotency_key: randomUUID(), ...moneyBody }, standin.token({ sub: operator }));
    expect([refused.status, String(refused.body.message).split(':')[0]]).toEqual([403, 'RETURN_TRADE_IN_MONEY_OWNER_ONLY']);
    expect([refundsOf(whole.sold.entry), whole.unwound()]).toEqual([0, null]);

    // One of two units back: the bike's share is 20,00 € of its 40,00 €.
    const half = await tradedInSale(2);
    const body = returnOf(half.sold, 'cash_back', null, { trade_in_outcomes: [{ trade_in_id: half.object, outcome: 'give_back' }] });
    const recorded = await call('POST', '/returns', { idempotency_key: randomUUID(), ...body });
    expect(recorded.body).toMatchObject({
      state: 'recorded',
      refund: { amount_cents: 5_000, credit_note: { remaining_cents: 2_000 }, settlement: { trade_in_share_cents: 2_000, trade_in_degraded: true, trade_in_unwound: [], trade_in_notices: [{ trade_in_id: half.object, requested: 'give_back', reason: 'partial_share' }] } },
      settlement: { cash_out_cents: 3_000, leftover_cents: 2_000 },
    });
    expect(half.unwound()).toBeNull();
  });

  /** A captured payment of the shop's terminal at this till, for a sale to take. */
  async function cardPayment(amount: number): Promise<string> {
    await call('POST', '/testing/card-terminal', { readers: [{ id: `reader-${till.id}`, label: 'Lecteur', default_for: [till.id] }] });
    const started = await call('POST', '/caisse/payments/card', { amount_cents: amount });
    expect(started.status, JSON.stringify(started.body)).toBe(201);
    const intent = started.body.payment_intent_id as string;
    // Without a script, a payment succeeds on its second poll.
    await call('GET', `/caisse/payments/card/${intent}`);
    expect((await call('GET', `/caisse/payments/card/${intent}`)).body.status).toBe('succeeded');
    return intent;
  }

  async function soldByCard(payments: (intent: string) => Json[], cardCents: number, price: number) {
    const intent = await cardPayment(cardCents);
    const sold = await call('POST', '/sales', { lines: [line(addArticle(price), price)], payments: payments(intent), idempotency_key: randomUUID() });
    expect(sold.status).toBe(201);
    const returnable = (await call('GET', `/returns/sale/${sold.body.id}`)).body as { sale_entry_id: string; lines: { sale_line_id: string }[] };
    return { intent, sold: { entry: returnable.sale_entry_id, lineId: returnable.lines[0]!.sale_line_id } };
  }

  const cardRefundedOf = (intent: string) => (standin.db.prepare("SELECT coalesce(sum(amount_cents), 0) AS cents FROM card_refunds WHERE card_payment_id = ? AND status = 'succeeded'").get(intent) as { cents: number }).cents;

  test('50,00 € back on the card for a 30,00 € article: 20,00 € on the card, the article paid by the returned value; a lost answer retried records once', async () => {
    const { intent, sold } = await soldByCard((pi) => [{ method: 'card_stripe', amount_cents: 5_000, stripe_payment_intent_id: pi }], 5_000, 5_000);
    const article = addArticle(3_000);
    const terms = returnOf(sold, 'card_back', { lines: [line(article, 3_000)], payments: [] }, { remainder: 'credit_note' });
    const checked = await call('POST', '/returns/precheck', terms);
    expect(checked.body).toMatchObject({ refusal: null, settlement: { refund_mode: 'card_back', card_refund_cents: 2_000, remainder_mode: 'credit_note', credit_applied_cents: 3_000, to_collect_cents: 0, leftover_cents: 0 } });
    const body = { idempotency_key: randomUUID(), ...terms };
    const first = await call('POST', '/returns', body);
    expect([first.status, first.body.state]).toEqual([201, 'recorded']);
    expect(first.body).toMatchObject({ refund: { amount_cents: 5_000, mode: 'card_back', credit_note: { remaining_cents: 3_000 } }, sale: { total_ttc_cents: 3_000 }, settlement: { credit_applied_cents: 3_000, leftover_cents: 0, cash_out_cents: 0 } });
    expect((first.body.refund as { settlement: { legs: Json[] } }).settlement.legs).toEqual([{ method: 'card', amount_cents: 2_000, pi_row_id: intent, brand: 'visa', last4: '4242' }, { method: 'credit_note', amount_cents: 3_000 }]);
    const payments = standin.db.prepare('SELECT method, amount_cents FROM sale_payments WHERE sale_id = ?').all((first.body.sale as Json).id);
    expect(payments).toEqual([{ method: 'credit_note', amount_cents: 3_000 }]);
    // The answer was lost: the same body under the same key gets it again, and nothing moves twice.
    const again = await call('POST', '/returns', body);
    expect([again.status, (again.body.sale as Json).id]).toEqual([201, (first.body.sale as Json).id]);
    expect([refundsOf(sold.entry), cardRefundedOf(intent)]).toEqual([1, 2_000]);
  });

  test('a card declined in an exchange leaves its part on the remainder, which pays the article first', async () => {
    const { intent, sold } = await soldByCard((pi) => [{ method: 'card_stripe', amount_cents: 5_000, stripe_payment_intent_id: pi }], 5_000, 5_000);
    await call('POST', '/testing/card-terminal', { next_refunds: [{ outcome: 'decline', failure_code: 'EXPIRED_CARD' }] });
    const recorded = await call('POST', '/returns', { idempotency_key: randomUUID(), ...returnOf(sold, 'card_back', { lines: [line(addArticle(3_000), 3_000)], payments: [] }, { remainder: 'cash_back' }) });
    expect(recorded.body).toMatchObject({ state: 'recorded', refund: { credit_note: null, settlement: { legs: [{ method: 'cash', amount_cents: 5_000 }] } }, settlement: { credit_applied_cents: 0, cash_netted_cents: 3_000, to_collect_cents: 0, cash_out_cents: 2_000 } });
    expect(cardRefundedOf(intent)).toBe(0);
  });

  test('the precheck tells what the card can take: without a remainder the rest is refused, with a credit-note remainder it shows the card amount', async () => {
    const { sold } = await soldByCard((pi) => [{ method: 'card_stripe', amount_cents: 3_000, stripe_payment_intent_id: pi }, { method: 'cash', amount_cents: 2_000 }], 3_000, 5_000);
    const plain = await call('POST', '/returns/precheck', returnOf(sold, 'card_back', null));
    expect(plain.body).toMatchObject({ refusal: 'CARD_REFUND_REMAINDER_REQUIRED', settlement: null });
    const probed = await call('POST', '/returns/precheck', returnOf(sold, 'card_back', null, { remainder: 'credit_note' }));
    expect(probed.body).toMatchObject({ refusal: null, settlement: { card_refund_cents: 3_000, remainder_mode: 'credit_note', leftover_cents: 2_000 } });
  });

  test('refuses what its own records do not bear out, recording nothing', async () => {
    const sold = await soldFor(3_000);
    // A sale to a customer: its credit note pays that customer's new articles only.
    const customer = (await call('POST', '/customers', { first_name: 'Camille', last_name: 'Martin' })).body.id as string;
    const customers = await soldFor(3_000, customer);
    const jacket = addArticle(5_000);
    const cases: [Json, string][] = [
      [returnOf(sold, 'credit_note', { lines: [line(jacket, 5_000)], payments: [{ method: 'cash', amount_cents: 1_000 }] }), 'RETURN_SETTLEMENT_CHANGED'],
      [returnOf(sold, 'credit_note', null, { refund: { lines: [{ sale_line_id: sold.lineId, quantity: 2 }], packs: [] } }), 'REFUND_QUANTITY_EXCEEDS_REFUNDABLE'],
      [returnOf(sold, 'credit_note', null, { trade_in_outcomes: [{ trade_in_id: 'nothing', outcome: 'avoir' }] }), 'RETURN_TRADE_IN_OUTCOMES_MISMATCH'],
      [returnOf(customers, 'credit_note', { lines: [line(jacket, 5_000)], payments: [{ method: 'cash', amount_cents: 2_000 }] }), 'RETURN_CUSTOMER_MISMATCH'],
      [returnOf(sold, 'credit_note', { lines: [{ ...line(giftCardArticleId(standin.db, standin.shop.establishmentId)!, 5_000), vat_rate: 0, stored_value: {} }], payments: [{ method: 'cash', amount_cents: 2_000 }] }), 'GIFT_CARD_ON_CONTEXT'],
    ];
    for (const [body, code] of cases) {
      const refused = await call('POST', '/returns', { idempotency_key: randomUUID(), ...body });
      expect(String(refused.body.message).split(':')[0]).toBe(code);
    }
    expect([refundsOf(sold.entry), refundsOf(customers.entry)]).toEqual([0, 0]);
  });
});

import { randomUUID } from 'node:crypto';
import { request as httpRequest } from 'node:http';
import { afterAll, beforeAll, describe, expect, test, vi } from 'vitest';
import { issueStoredValue } from '../storedValue/stored-values.ts';
import { startStandin, type RunningStandin, type JsonCall, type Json } from '../testing/fixture.ts';

let standin: RunningStandin;
beforeAll(async () => {
  standin = await startStandin({ settings: { testRoutes: true } });
});
afterAll(() => standin.close());

type Till = { id: string; token: string };

const call = (path: string, { till, ...init }: JsonCall & { till?: { token: string } } = {}) => standin.call(path, { ...init, register: till?.token });

const codeOf = (reply: Json) => String(reply.message).split(':')[0];

function addArticle(fields: { price?: number; stock?: number | null; vat?: number; ecoPart?: number } = {}) {
  const id = randomUUID();
  const at = new Date().toISOString();
  standin.db
    .prepare(
      `INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, for_sale, eco_part_ttc_cents, created_at, updated_at)
       VALUES (?, ?, 'consumable', ?, ?, ?, ?, 1, ?, ?, ?)`,
    )
    .run(id, standin.shop.establishmentId, `Article ${id.slice(0, 4)}`, fields.price ?? 1000, fields.vat ?? 20, fields.stock === undefined ? 10 : fields.stock, fields.ecoPart ?? 0, at, at);
  return id;
}

const openTill = (): Promise<Till> => standin.openTill(5000);

/** A captured payment of the shop's terminal, for a sale to take. */
async function cardPayment(till: Till, amount: number): Promise<string> {
  await call('/testing/card-terminal', { body: { readers: [{ id: `reader-${till.id}`, label: 'Lecteur', default_for: [till.id] }] } });
  const [started, payment] = await call('/caisse/payments/card', { body: { amount_cents: amount }, till });
  expect(started, JSON.stringify(payment)).toBe(201);
  // Without a script, a payment succeeds on its second poll.
  await call(`/caisse/payments/card/${payment.payment_intent_id as string}`, { till });
  const [, polled] = await call(`/caisse/payments/card/${payment.payment_intent_id as string}`, { till });
  expect(polled.status).toBe('succeeded');
  return payment.payment_intent_id as string;
}

interface Sold {
  id: string;
  entryId: string;
  lineIds: string[];
}

/** Sells `quantity` of an article at `unit`, paid as given (cash for the whole by default). */
async function sell(till: Till, options: { article?: string; quantity?: number; unit?: number; payments?: Json[]; extraLines?: Json[] } = {}): Promise<Sold> {
  const quantity = options.quantity ?? 2;
  const unit = options.unit ?? 1000;
  const article = options.article ?? addArticle({ price: unit });
  const lines = [{ product_id: article, product_name: 'Article', quantity, unit_ttc_cents: unit, vat_rate: 20 }, ...(options.extraLines ?? [])];
  const total = lines.reduce((sum, line) => sum + (line.quantity as number) * (line.unit_ttc_cents as number), 0);
  const [status, sale] = await call('/sales', { body: { lines, payments: options.payments ?? [{ method: 'cash', amount_cents: total }], idempotency_key: randomUUID() }, till });
  expect(status, JSON.stringify(sale)).toBe(201);
  const row = standin.db.prepare('SELECT journal_entry_id FROM sales WHERE id = ?').get(sale.id) as { journal_entry_id: string };
  const lineIds = (standin.db.prepare('SELECT id FROM sale_lines WHERE sale_id = ? ORDER BY position').all(sale.id) as { id: string }[]).map((line) => line.id);
  return { id: sale.id as string, entryId: row.journal_entry_id, lineIds };
}

const refund = (till: Till, sale: Sold, body: Json) => call(`/sale/${sale.entryId}/refund`, { body: { lines: [{ sale_line_id: sale.lineIds[0], quantity: 1 }], ...body }, till });

const sealedRefund = (entryId: string) =>
  standin.db.prepare("SELECT entry_type, amount_total_cents, cash_session_id, payload FROM journal_entries WHERE id = ? AND entry_type = 'refund'").get(entryId) as
    | { entry_type: string; amount_total_cents: number; cash_session_id: string | null; payload: string }
    | undefined;

const refundCount = (sale: Sold) => (standin.db.prepare('SELECT count(*) AS n FROM sale_refunds WHERE sale_id = ?').get(sale.id) as { n: number }).n;

async function chainVerifies() {
  const [status, verdict] = await call('/journal/verify', { body: {} });
  expect(status).toBe(200);
  expect(verdict.valid).toBe(true);
}

describe('a journal refund in each mode', () => {
  test.for<[string, Json, (till: Till) => Promise<Json[]>, string[]]>([
    ['cash back', { mode: 'cash_back' }, async () => [{ method: 'cash', amount_cents: 2000 }], ['cash:1000']],
    ['a credit note', { mode: 'credit_note' }, async () => [{ method: 'cash', amount_cents: 2000 }], ['credit_note:1000']],
    ['back on the card', { mode: 'card_back' }, async (till) => [{ method: 'card_stripe', amount_cents: 2000, stripe_payment_intent_id: await cardPayment(till, 2000) }], ['card:1000']],
    ['on the external terminal', { mode: 'card_manual', reason: { code: 'customer_return' } }, async () => [{ method: 'card', amount_cents: 2000 }], ['card_manual:1000']],
  ])('%s is sealed in the till’s chain and the chain still verifies', async ([, body, payments, legs]) => {
    const till = await openTill();
    const sale = await sell(till, { payments: await payments(till) });
    const [status, reply] = await refund(till, sale, { ...body, idempotency_key: randomUUID() });
    expect(status, JSON.stringify(reply)).toBe(201);
    expect(reply).toMatchObject({ mode: body.mode, amount_cents: 1000, receipt_number: expect.stringMatching(/^RFD-\d{7}$/) });
    expect(reply.settlement.legs.map((leg: Json) => `${leg.method}:${leg.amount_cents}`)).toEqual(legs);
    const sealed = sealedRefund(reply.journal_entry_id)!;
    expect(sealed.amount_total_cents).toBe(-1000);
    const payload = JSON.parse(sealed.payload);
    expect(payload).toMatchObject({ sale_id: sale.entryId, origin_sale_id: sale.id, refund_receipt_number: reply.receipt_number, total_ttc_cents: -1000, total_vat_cents: -167 });
    expect(payload.lines).toEqual([expect.objectContaining({ sale_line_id: sale.lineIds[0], quantity: 1, amount_cents: 1000 })]);
    if (body.mode === 'credit_note') {
      expect(reply.credit_note).toEqual({ code: expect.stringMatching(/^AV-/), remaining_cents: 1000 });
      expect(payload.credit_note_issued.code_last4).toBe(reply.credit_note.code.slice(-4));
      expect(sealed.payload).not.toContain(reply.credit_note.code);
    } else expect(reply.credit_note).toBeNull();
    await chainVerifies();
  });

  test('an app tender cannot be refunded on a sale paid otherwise', async () => {
    const till = await openTill();
    const sale = await sell(till);
    const [status, reply] = await refund(till, sale, { mode: 'tender_manual', tender: { method: 'app_payment', payment_scheme: 'wero' }, reason: { code: 'entry_error' } });
    expect([status, codeOf(reply)]).toEqual([409, 'REFUND_TENDER_UNAVAILABLE']);
  });

  test.for<[string, Json, string]>([
    ['on a card nobody paid with', { mode: 'card_back', idempotency_key: randomUUID() }, 'CARD_REFUND_UNAVAILABLE'],
    ['on an external terminal nothing was keyed on', { mode: 'card_manual', reason: { code: 'duplicate_ticket' } }, 'KEYED_CARD_REFUND_UNAVAILABLE'],
    ['a card refund without its key', { mode: 'card_back' }, 'CARD_REFUND_KEY_REQUIRED'],
    ['beyond what was sold', { mode: 'cash_back', lines: [{ sale_line_id: 'placeholder', quantity: 3 }] }, 'REFUND_QUANTITY_EXCEEDS_REFUNDABLE'],
    ['a line of another sale', { mode: 'cash_back', lines: [{ sale_line_id: randomUUID(), quantity: 1 }] }, 'INVALID_REFUND_LINE'],
  ])('refuses a refund %s', async ([, body, code]) => {
    const till = await openTill();
    const sale = await sell(till);
    const lines = body.lines?.[0]?.sale_line_id === 'placeholder' ? [{ sale_line_id: sale.lineIds[0], quantity: 3 }] : body.lines;
    const [status, reply] = await refund(till, sale, { ...body, ...(lines ? { lines } : {}) });
    expect(status).toBeGreaterThanOrEqual(400);
    expect(codeOf(reply)).toBe(code);
    expect(refundCount(sale)).toBe(0);
  });

  test('a cash leg needs this till’s open drawer; a credit note does not', async () => {
    const till = await openTill();
    const sale = await sell(till);
    const closed = standin.addRegister('Sans caisse');
    expect(codeOf((await refund(closed, sale, { mode: 'cash_back' }))[1])).toBe('NO_OPEN_SESSION');
    const [status, reply] = await refund(closed, sale, { mode: 'credit_note' });
    expect(status).toBe(201);
    expect(sealedRefund(reply.journal_entry_id)!.cash_session_id).toBeNull();
  });

  test('a sale of another shop is not found', async () => {
    const till = await openTill();
    const sale = await sell(till);
    const other = await startStandin();
    try {
      const reply = await other.request(`/sale/${sale.entryId}/refundable-lines`, { token: other.token() });
      expect(reply.status).toBe(404);
    } finally {
      await other.close();
    }
  });
});

describe('what a sale can still give back', () => {
  test('refunded units leave the refundable lines, the last takes what is left of the line, and the record says what was returned', async () => {
    const till = await openTill();
    const sale = await sell(till, { quantity: 3, unit: 1001 });
    const [, first] = await refund(till, sale, { mode: 'cash_back', lines: [{ sale_line_id: sale.lineIds[0], quantity: 2 }] });
    expect(first.amount_cents).toBe(2002);
    const [status, refundable] = await call(`/sale/${sale.entryId}/refundable-lines`);
    expect(status).toBe(200);
    expect(refundable.lines).toEqual([
      expect.objectContaining({ sale_line_id: sale.lineIds[0], sale_pack_id: null, quantity: 3, refunded_quantity: 2, refundable_quantity: 1, line_ttc_cents: 3003, refundable_ttc_cents: 1001 }),
    ]);
    expect(refundable.packs).toEqual([]);
    const [, record] = await call(`/sales/${sale.id}`);
    expect(record.lines[0]).toMatchObject({ sale_line_id: sale.lineIds[0], returned_quantity: 2 });
    expect(record.restock).toEqual({ applies: true, pending: [{ refund_entry_id: first.journal_entry_id, units: 2 }], refunded_units: 2 });
    // The last unit takes what is left of the line, so the refunds add up to it exactly.
    const [, last] = await refund(till, sale, { mode: 'cash_back' });
    expect(last.amount_cents).toBe(1001);
    expect(codeOf((await refund(till, sale, { mode: 'cash_back' }))[1])).toBe('REFUND_QUANTITY_EXCEEDS_REFUNDABLE');
  });

  test('a pack goes back whole, as many as each of its lines still has units for', async () => {
    const till = await openTill();
    const frame = addArticle({ price: 1000 });
    const tube = addArticle({ price: 500 });
    const packId = randomUUID();
    const at = new Date().toISOString();
    const slots = [{ name: 'Cadre', quantity: 1, options: [{ product_id: frame }] }, { name: 'Chambres', quantity: 2, options: [{ product_id: tube }] }];
    standin.db
      .prepare(`INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, pack, created_at, updated_at) VALUES (?, ?, 'pack', 'Pack', 1500, 20, ?, ?, ?)`)
      .run(packId, standin.shop.establishmentId, JSON.stringify({ pricing_mode: 'fixed', slots }), at, at);
    const choice = (slot: number, quantity: number, product: string, unit: number) => ({ slot_position: slot, slot_quantity: quantity, product_id: product, product_name: 'Composant', unit_ttc_cents: unit, vat_rate: 20 });
    const pack = { pack_product_id: packId, quantity: 2, pricing_mode: 'fixed', pack_price_cents: 1500, choices: [choice(0, 1, frame, 1000), choice(1, 2, tube, 500)] };
    const [status, sold] = await call('/sales', { body: { lines: [], packs: [pack], payments: [{ method: 'cash', amount_cents: 3000 }], idempotency_key: randomUUID() }, till });
    expect(status, JSON.stringify(sold)).toBe(201);
    const entryId = (standin.db.prepare('SELECT journal_entry_id FROM sales WHERE id = ?').get(sold.id) as { journal_entry_id: string }).journal_entry_id;
    const sale = { id: sold.id as string, entryId, lineIds: (standin.db.prepare('SELECT id FROM sale_lines WHERE sale_id = ? ORDER BY position').all(sold.id) as { id: string }[]).map((line) => line.id) };
    const salePackId = sold.packs[0].id as string;
    // The tubes' line holds 4 units; one goes back alone.
    await refund(till, sale, { mode: 'cash_back', lines: [{ sale_line_id: sale.lineIds[1], quantity: 1 }] });
    const packsLeft = async () => (await call(`/sale/${sale.entryId}/refundable-lines`))[1].packs[0];
    expect(await packsLeft()).toMatchObject({ sale_pack_id: salePackId, quantity: 2, refunded_quantity: 0, refundable_quantity: 1 });
    const [, whole] = await refund(till, sale, { mode: 'cash_back', lines: [], packs: [{ sale_pack_id: salePackId, quantity: 1 }] });
    expect(whole.amount_cents).toBe(750 + 750);
    const sealed = JSON.parse(sealedRefund(whole.journal_entry_id)!.payload);
    expect(sealed.lines.map((line: Json) => [line.sale_line_id, line.quantity])).toEqual([[sale.lineIds[0], 1], [sale.lineIds[1], 2]]);
    expect(sealed.packs).toEqual([{ sale_pack_id: salePackId, name: expect.any(String), quantity: 1, amount_cents: 1500 }]);
    expect(await packsLeft()).toMatchObject({ refunded_quantity: 1, refundable_quantity: 0 });
    expect(codeOf((await refund(till, sale, { mode: 'cash_back', lines: [], packs: [{ sale_pack_id: salePackId, quantity: 1 }] }))[1])).toBe('REFUND_QUANTITY_EXCEEDS_REFUNDABLE');
  });

  test('the card and keyed capacities shrink by what went back', async () => {
    const till = await openTill();
    const pi = await cardPayment(till, 1500);
    const sale = await sell(till, { payments: [{ method: 'card_stripe', amount_cents: 1500, stripe_payment_intent_id: pi }, { method: 'card', amount_cents: 500 }] });
    const [, before] = await call(`/sales/${sale.id}`);
    expect(before.card_refund.sources).toEqual([{ pi_row_id: pi, refundable_cents: 1500, created_at: expect.any(String), brand: 'visa', last4: '4242' }]);
    expect(before.keyed_card_refund).toEqual({ paid_cents: 500, refunded_cents: 0, refundable_cents: 500 });
    await refund(till, sale, { mode: 'card_back', idempotency_key: randomUUID() });
    await refund(till, sale, { mode: 'card_manual', reason: { code: 'customer_return' }, remainder_mode: 'cash_back' });
    const [, after] = await call(`/sales/${sale.id}`);
    expect(after.card_refund.sources).toEqual([expect.objectContaining({ pi_row_id: pi, refundable_cents: 500 })]);
    expect(after.keyed_card_refund).toEqual({ paid_cents: 500, refunded_cents: 500, refundable_cents: 0 });
  });
});

describe('card refunds', () => {
  test('short of its sources, a card refund asks for the remainder, then splits the legs with it under the same key', async () => {
    const till = await openTill();
    const pi = await cardPayment(till, 1200);
    const sale = await sell(till, { payments: [{ method: 'card_stripe', amount_cents: 1200, stripe_payment_intent_id: pi }, { method: 'cash', amount_cents: 800 }] });
    const key = randomUUID();
    const lines = [{ sale_line_id: sale.lineIds[0], quantity: 2 }];
    const [status, short] = await refund(till, sale, { mode: 'card_back', lines, idempotency_key: key });
    expect([status, codeOf(short)]).toEqual([409, 'CARD_REFUND_REMAINDER_REQUIRED']);
    const [done, reply] = await refund(till, sale, { mode: 'card_back', lines, remainder_mode: 'cash_back', idempotency_key: key });
    expect(done).toBe(201);
    expect(reply.settlement.legs).toEqual([{ method: 'card', amount_cents: 1200, pi_row_id: pi, brand: 'visa', last4: '4242' }, { method: 'cash', amount_cents: 800 }]);
  });

  test('a declined card part goes to the remainder; with none, the refusal records nothing', async () => {
    const till = await openTill();
    const pi = await cardPayment(till, 2000);
    const sale = await sell(till, { payments: [{ method: 'card_stripe', amount_cents: 2000, stripe_payment_intent_id: pi }] });
    // One script for both asks: a refused refund keeps nothing of what the provider said.
    expect((await call('/testing/card-terminal', { body: { next_refunds: [{ outcome: 'decline', failure_code: 'EXPIRED_CARD' }] } }))[0]).toBe(200);
    const [refused, refusal] = await refund(till, sale, { mode: 'card_back', idempotency_key: randomUUID() });
    expect([refused, codeOf(refusal)]).toEqual([409, 'CARD_REFUND_REFUSED']);
    expect(refundCount(sale)).toBe(0);
    const [status, reply] = await refund(till, sale, { mode: 'card_back', remainder_mode: 'credit_note', idempotency_key: randomUUID() });
    expect(status).toBe(201);
    expect(reply.settlement.legs).toEqual([{ method: 'credit_note', amount_cents: 1000 }]);
    expect(reply.settlement.declined).toEqual([{ pi_row_id: pi, brand: 'visa', last4: '4242', amount_cents: 1000, failure_code: 'EXPIRED_CARD' }]);
    expect(reply.credit_note.remaining_cents).toBe(1000);
    // The declined part is still on the card.
    const [, record] = await call(`/sales/${sale.id}`);
    expect(record.card_refund.sources[0].refundable_cents).toBe(2000);
  });

  test('a part declined after another went back asks the remainder, and the retry gives nothing back twice', async () => {
    const till = await openTill();
    const payments = [await cardPayment(till, 1000), await cardPayment(till, 1000)];
    const sale = await sell(till, { payments: payments.map((pi) => ({ method: 'card_stripe', amount_cents: 1000, stripe_payment_intent_id: pi })) });
    // Oldest first, by row id within the same instant: the order the record lists them in.
    const [older, newer] = ((await call(`/sales/${sale.id}`))[1].card_refund.sources as Json[]).map((source) => source.pi_row_id as string);
    await call('/testing/card-terminal', { body: { next_refunds: [{ outcome: 'succeed' }, { outcome: 'decline' }] } });
    const key = randomUUID();
    const lines = [{ sale_line_id: sale.lineIds[0], quantity: 2 }];
    const [status, refusal] = await refund(till, sale, { mode: 'card_back', lines, idempotency_key: key });
    expect([status, codeOf(refusal)]).toEqual([409, 'CARD_REFUND_REMAINDER_REQUIRED']);
    const [done, reply] = await refund(till, sale, { mode: 'card_back', lines, remainder_mode: 'credit_note', idempotency_key: key });
    expect(done).toBe(201);
    expect(reply.settlement.legs.map((leg: Json) => `${leg.method}:${leg.pi_row_id ?? ''}:${leg.amount_cents}`)).toEqual([`card:${older}:1000`, 'credit_note::1000']);
    expect(reply.settlement.declined).toEqual([expect.objectContaining({ pi_row_id: newer, amount_cents: 1000 })]);
    expect(standin.db.prepare('SELECT card_payment_id, status FROM card_refunds WHERE refund_key = ? ORDER BY created_at, id').all(key)).toEqual([
      { card_payment_id: older, status: 'succeeded' },
      { card_payment_id: newer, status: 'declined' },
    ]);
  });

  test('a declined part bound for cash on a till without a drawer waits for the drawer, the card’s answer kept for the retry', async () => {
    const till = await openTill();
    const pi = await cardPayment(till, 2000);
    const sale = await sell(till, { payments: [{ method: 'card_stripe', amount_cents: 2000, stripe_payment_intent_id: pi }] });
    await call('/testing/card-terminal', { body: { next_refunds: [{ outcome: 'decline' }] } });
    const closed = standin.addRegister('Sans caisse');
    const body = { mode: 'card_back', remainder_mode: 'cash_back', idempotency_key: randomUUID() };
    const [status, refusal] = await refund(closed, sale, body);
    expect([status, codeOf(refusal)]).toEqual([409, 'NO_OPEN_SESSION']);
    expect(standin.db.prepare('SELECT status FROM card_refunds WHERE refund_key = ?').all(body.idempotency_key)).toEqual([{ status: 'declined' }]);
    expect((await call('/sessions/open', { body: { opening_float_cents: 0 }, till: closed }))[0]).toBe(201);
    // The provider is not asked again: its decline under this key is the answer.
    const [done, reply] = await refund(closed, sale, body);
    expect(done).toBe(201);
    expect(reply.settlement.legs).toEqual([{ method: 'cash', amount_cents: 1000 }]);
    expect(reply.settlement.declined).toEqual([expect.objectContaining({ pi_row_id: pi, amount_cents: 1000 })]);
  });

  test('the same key with another request is refused', async () => {
    const till = await openTill();
    const sale = await sell(till);
    const key = randomUUID();
    expect((await refund(till, sale, { mode: 'cash_back', idempotency_key: key }))[0]).toBe(201);
    const [status, reply] = await refund(till, sale, { mode: 'credit_note', idempotency_key: key });
    expect([status, codeOf(reply)]).toEqual([422, 'CARD_REFUND_KEY_REUSED']);
  });
});

describe('a lost answer retried with the same key', () => {
  test.for(['cash_back', 'credit_note'])('a recorded %s refund answers as the first time (a credit note’s code masked) and is recorded once', async (mode) => {
    const till = await openTill();
    const sale = await sell(till);
    const body = { mode, idempotency_key: randomUUID() };
    const [, first] = await refund(till, sale, body);
    // The recorded key is answered before anything else is looked at, the caller's rights included.
    const withoutRight = standin.token({ sub: standin.addUser('operator', {}) });
    const [status, again] = await call(`/sale/${sale.entryId}/refund`, { body: { lines: [{ sale_line_id: sale.lineIds[0], quantity: 1 }], ...body }, till, token: withoutRight });
    expect(status).toBe(201);
    const masked = first.credit_note && { code: `AV-••••-••••-${first.credit_note.code.slice(-4)}`, remaining_cents: 1000 };
    expect(again).toEqual({ ...first, credit_note: masked });
    expect(refundCount(sale)).toBe(1);
    expect((await call(`/sale/${sale.entryId}/refund`, { body: { lines: [{ sale_line_id: sale.lineIds[0], quantity: 1 }], mode, idempotency_key: randomUUID() }, till, token: withoutRight }))[0]).toBe(403);
    const [, drawer] = await call('/sessions/current', { till });
    expect(drawer.expected_cash.cash_refunds_cents).toBe(mode === 'cash_back' ? 1000 : 0);
  });

  test('a card refund whose provider answer was lost is found again by its key and recorded once', async () => {
    const till = await openTill();
    const pi = await cardPayment(till, 2000);
    const sale = await sell(till, { payments: [{ method: 'card_stripe', amount_cents: 2000, stripe_payment_intent_id: pi }] });
    await call('/testing/card-terminal', { body: { next_refunds: [{ outcome: 'lose_answer' }] } });
    const body = { mode: 'card_back', idempotency_key: randomUUID() };
    const [status, unknown] = await refund(till, sale, body);
    expect([status, codeOf(unknown)]).toEqual([502, 'CARD_REFUND_OUTCOME_UNKNOWN']);
    expect(refundCount(sale)).toBe(0);
    const [retried, reply] = await refund(till, sale, body);
    expect(retried).toBe(201);
    expect(reply.settlement.legs).toEqual([expect.objectContaining({ method: 'card', amount_cents: 1000 })]);
    const [, repeat] = await refund(till, sale, body);
    expect(repeat.journal_entry_id).toBe(reply.journal_entry_id);
    expect(refundCount(sale)).toBe(1);
    expect(standin.db.prepare("SELECT count(*) AS n, sum(amount_cents) AS cents FROM card_refunds WHERE card_payment_id = ? AND status = 'succeeded'").get(pi)).toEqual({ n: 1, cents: 1000 });
  });
});

describe('what goes back before the mode', () => {
  test('spent gift cards are restored before the cash, a cancelled one falls to the credit note', async () => {
    const till = await openTill();
    const at = new Date().toISOString();
    const card = (amount: number) => issueStoredValue(standin.db, standin.signingKey, { establishmentId: standin.shop.establishmentId, kind: 'gift_card', amountCents: amount, state: 'active', issuedAt: at, expiresOn: null });
    const open = card(600);
    const cancelled = card(500);
    const sale = await sell(till, {
      payments: [{ method: 'gift_card', amount_cents: 600, gift_card_code: open.code }, { method: 'gift_card', amount_cents: 500, gift_card_code: cancelled.code }, { method: 'cash', amount_cents: 900 }],
    });
    standin.db.prepare("UPDATE stored_values SET state = 'cancelled' WHERE id = ?").run(cancelled.id);
    const [, record] = await call(`/sales/${sale.id}`);
    expect(record.restore_sources).toEqual([
      { stored_value_id: open.id, kind: 'gift_card', code_last4: open.code.slice(-4), restorable_cents: 600, blocked_reason: null },
      { stored_value_id: cancelled.id, kind: 'gift_card', code_last4: cancelled.code.slice(-4), restorable_cents: 500, blocked_reason: 'cancelled' },
    ]);
    const [status, reply] = await refund(till, sale, { mode: 'cash_back', lines: [{ sale_line_id: sale.lineIds[0], quantity: 2 }] });
    expect(status).toBe(201);
    expect(reply.settlement.legs.map((leg: Json) => `${leg.method}:${leg.amount_cents}`)).toEqual(['stored_value_restore:600', 'credit_note:500', 'cash:900']);
    expect(reply.credit_note.remaining_cents).toBe(500);
    expect(standin.db.prepare('SELECT balance_cents FROM stored_values WHERE id = ?').get(open.id)).toEqual({ balance_cents: 600 });
  });

  test('the trade-in’s share of a refund goes to the credit note, the rest to the mode', async () => {
    const till = await openTill();
    const [, used] = await call('/trade-ins/article', { body: { kind: 'bike', brand: 'Lapierre', model: 'Sensium 300' } });
    const seller = {
      seller_kind: 'private', full_name: 'Camille Martin', address_line: '3 rue des Lilas', postal_code: '69003', city: 'Lyon', country_code: 'FR',
      id_document_kind: 'national_id', id_document_number: 'X4RTBPFW4', id_document_issued_on: '2019-05-02',
    };
    const tradeIn = { product_id: used.product_id, condition: 'used', value_cents: 400, resale_price_cents: 900, kind: 'bike', brand: 'Lapierre', model: 'Sensium 300' };
    const article = addArticle({ price: 1000 });
    const [status, sold] = await call('/sales', {
      body: {
        lines: [{ product_id: article, product_name: 'Article', quantity: 1, unit_ttc_cents: 1000, vat_rate: 20 }],
        trade_ins: [tradeIn],
        trade_in_seller: seller,
        payments: [{ method: 'trade_in', amount_cents: 400 }, { method: 'cash', amount_cents: 600 }],
        idempotency_key: randomUUID(),
      },
      till,
    });
    expect(status, JSON.stringify(sold)).toBe(201);
    const [, record] = await call(`/sales/${sold.id as string}`);
    expect(record.trade_in_share_source).toEqual({ paid_cents: 400, sale_total_cents: 1000, shared_cents: 0, refunded_cents: 0 });
    const entryId = (standin.db.prepare('SELECT journal_entry_id FROM sales WHERE id = ?').get(sold.id) as { journal_entry_id: string }).journal_entry_id;
    const lineId = (standin.db.prepare('SELECT id FROM sale_lines WHERE sale_id = ?').get(sold.id) as { id: string }).id;
    const [refunded, reply] = await call(`/sale/${entryId}/refund`, { body: { mode: 'cash_back', lines: [{ sale_line_id: lineId, quantity: 1 }] }, till });
    expect(refunded).toBe(201);
    expect(reply.settlement).toMatchObject({ legs: [{ method: 'trade_in_return', amount_cents: 400 }, { method: 'cash', amount_cents: 600 }], trade_in_share_cents: 400, trade_in_degraded: false });
    expect(reply.credit_note.remaining_cents).toBe(400);
    expect(JSON.parse(sealedRefund(reply.journal_entry_id)!.payload).payments_by_method).toEqual([{ method: 'trade_in', amount_cents: -400 }, { method: 'cash', amount_cents: -600 }]);
  });

  test('a gift card sold on the sale goes back only untouched', async () => {
    const till = await openTill();
    const giftArticle = (standin.db.prepare("SELECT id FROM products WHERE establishment_id = ? AND system_kind = 'system_gift_card'").get(standin.shop.establishmentId) as { id: string }).id;
    const giftLine = { product_id: giftArticle, product_name: 'Carte cadeau', quantity: 1, unit_ttc_cents: 3000, vat_rate: 0, stored_value: {} };
    const [, sold] = await call('/sales', { body: { lines: [giftLine], payments: [{ method: 'cash', amount_cents: 3000 }], idempotency_key: randomUUID() }, till });
    const sale = { id: sold.id as string, entryId: (standin.db.prepare('SELECT journal_entry_id FROM sales WHERE id = ?').get(sold.id) as { journal_entry_id: string }).journal_entry_id, lineIds: [(standin.db.prepare('SELECT id FROM sale_lines WHERE sale_id = ?').get(sold.id) as { id: string }).id] };
    const cardId = sold.issued_gift_cards[0].id as string;
    standin.db.prepare('UPDATE stored_values SET balance_cents = 2999 WHERE id = ?').run(cardId);
    expect(codeOf((await refund(till, sale, { mode: 'cash_back' }))[1])).toBe('GIFT_CARD_NOT_UNTOUCHED');
    standin.db.prepare('UPDATE stored_values SET balance_cents = 3000 WHERE id = ?').run(cardId);
    expect(codeOf((await refund(till, sale, { mode: 'card_manual', reason: { code: 'entry_error' } }))[1])).toBe('CARD_REFUND_LINE_NOT_ELIGIBLE');
    expect((await refund(till, sale, { mode: 'cash_back' }))[0]).toBe(201);
    expect(standin.db.prepare('SELECT state, balance_cents FROM stored_values WHERE id = ?').get(cardId)).toEqual({ state: 'refunded', balance_cents: 0 });
  });
});

describe('training', () => {
  test('keeps its refunds in the twin, takes none back on a card and corrects none in place', async () => {
    const article = addArticle();
    const real = await sell(await openTill(), { article });
    standin.db.prepare('UPDATE establishments SET training_enabled = 1 WHERE id = ?').run(standin.shop.establishmentId);
    const [, entered] = await call('/training/enter', { body: { supervisor_user_id: standin.shop.ownerId } });
    const token = entered.training_token as string;
    const till = standin.addRegister('Formation');
    expect((await call('/sessions/open', { body: { opening_float_cents: 0 }, till, token }))[0]).toBe(201);
    const [, twinShop] = await call('/establishments/me', { token });
    // The twin sells its own copy of the shop's articles.
    const copy = standin.db
      .prepare('SELECT id FROM products WHERE establishment_id = ? AND name = (SELECT name FROM products WHERE id = ?)')
      .get(twinShop.id, article) as { id: string };
    const line = { product_id: copy.id, product_name: 'Article', quantity: 2, unit_ttc_cents: 1000, vat_rate: 20 };
    const [sold, sale] = await call('/sales', { body: { lines: [line], payments: [{ method: 'cash', amount_cents: 2000 }], idempotency_key: randomUUID() }, till, token });
    expect(sold, JSON.stringify(sale)).toBe(201);
    const twinSale = standin.db.prepare('SELECT journal_entry_id, (SELECT id FROM sale_lines WHERE sale_id = sales.id) AS line FROM sales WHERE id = ?').get(sale.id) as { journal_entry_id: string; line: string };
    const body = (mode: string) => ({ mode, idempotency_key: randomUUID(), lines: [{ sale_line_id: twinSale.line, quantity: 1 }] });
    expect(codeOf((await call(`/sale/${twinSale.journal_entry_id}/refund`, { body: body('card_back'), till, token }))[1])).toBe('TRAINING_NO_CARD_REFUND');
    const [status, reply] = await call(`/sale/${twinSale.journal_entry_id}/refund`, { body: body('cash_back'), till, token });
    expect(status).toBe(201);
    const twin = standin.db.prepare('SELECT establishment_id FROM journal_entries WHERE id = ?').get(reply.journal_entry_id) as { establishment_id: string };
    expect(twin.establishment_id).not.toBe(standin.shop.establishmentId);
    // Nor are its legs corrected in place, even by the till whose drawer paid them.
    const correction = { previous: [{ method: 'cash', amount_cents: 1000 }], next: [{ method: 'card_manual', amount_cents: 1000 }], idempotency_key: randomUUID() };
    expect(codeOf((await call(`/sale/refund/${reply.journal_entry_id as string}/payments`, { body: correction, till, token }))[1])).toBe('TRAINING_NO_CORRECTION');
    // The real shop's sales are not the twin's to refund.
    expect((await call(`/sale/${real.entryId}/refund`, { body: { ...body('cash_back'), lines: [{ sale_line_id: real.lineIds[0], quantity: 1 }] }, till, token }))[0]).toBe(404);
  });
});

describe('two refunds of one sale at once', () => {
  /** Sends a request's head and most of its body, and the rest when told: it has arrived, and waits. */
  function heldRequest(path: string, body: string, till: Till) {
    const url = new URL(path, standin.url);
    let release!: () => void;
    const answer = new Promise<[number, Json]>((resolve, reject) => {
      const outgoing = httpRequest(url, {
        method: 'POST',
        headers: { Authorization: `Bearer ${standin.token()}`, 'X-Register': till.token, 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(body) },
      });
      outgoing.on('response', (response) => {
        let text = '';
        response.on('data', (chunk) => (text += String(chunk)));
        response.on('end', () => resolve([response.statusCode ?? 0, JSON.parse(text) as Json]));
      });
      outgoing.on('error', reject);
      outgoing.write(body.slice(0, -1));
      release = () => outgoing.end(body.slice(-1));
    });
    return { answer, release: () => release() };
  }

  test('the one that commits first wins; the other is refused as a concurrent change', async () => {
    const till = await openTill();
    const sale = await sell(till);
    const body = JSON.stringify({ mode: 'cash_back', lines: [{ sale_line_id: sale.lineIds[0], quantity: 2 }] });
    const arrived = standin.app.services.arrivals();
    const held = heldRequest(`/sale/${sale.entryId}/refund`, body, till);
    // The held request reaches the service before the other one is sent.
    await vi.waitFor(() => expect(standin.app.services.arrivals()).toBeGreaterThan(arrived), { timeout: 10_000 });
    const [first] = await refund(till, sale, { mode: 'cash_back', lines: [{ sale_line_id: sale.lineIds[0], quantity: 2 }] });
    held.release();
    const [second, refusal] = await held.answer;
    expect([first, second, codeOf(refusal)]).toEqual([201, 409, 'REFUND_CONCURRENT_CHANGE']);
    expect(refundCount(sale)).toBe(1);
    // Asked again afterwards, the refusal says the lines are gone.
    expect(codeOf((await refund(till, sale, { mode: 'cash_back' }))[1])).toBe('REFUND_QUANTITY_EXCEEDS_REFUNDABLE');
  });
});

describe('the day’s figures', () => {
  test('a refund lowers the closure’s totals by method, VAT and eco-part, the statistics and the drawer’s expected cash', async () => {
    const till = await openTill();
    const sale = await sell(till, { quantity: 1, unit: 1200, article: addArticle({ price: 1200, ecoPart: 50 }) });
    const window = `from=${encodeURIComponent(new Date(Date.now() - 60_000).toISOString())}&to=${encodeURIComponent(new Date(Date.now() + 60_000).toISOString())}`;
    const [, statsBefore] = await call(`/stats/summary?${window}`);
    const [, before] = await call('/fiscal-closures/daily/preview');
    const [, drawerBefore] = await call('/sessions/current', { till });
    const [status, refunded] = await refund(till, sale, { mode: 'cash_back' });
    expect(status).toBe(201);
    const [, after] = await call('/fiscal-closures/daily/preview');
    expect(after.refund_count - before.refund_count).toBe(1);
    expect(after.refunds_ttc_cents - before.refunds_ttc_cents).toBe(1200);
    expect(after.net_ttc_cents - before.net_ttc_cents).toBe(-1200);
    const cashOf = (preview: Json) => preview.settlements.find((row: Json) => row.method === 'cash')?.amount_cents ?? 0;
    expect(cashOf(after) - cashOf(before)).toBe(-1200);
    const vatOf = (preview: Json) => preview.vat_by_rate.find((row: Json) => row.vat_rate === 20)?.vat_cents ?? 0;
    expect(vatOf(after) - vatOf(before)).toBe(-200);
    expect(after.eco_part_ttc_cents - before.eco_part_ttc_cents).toBe(-50);
    const [, statsAfter] = await call(`/stats/summary?${window}`);
    expect([statsAfter.refund_count - statsBefore.refund_count, statsAfter.refunds_ttc_cents - statsBefore.refunds_ttc_cents]).toEqual([1, 1200]);
    const [, drawer] = await call('/sessions/current', { till });
    expect(drawer.expected_cash.cash_refunds_cents).toBe(1200);
    expect(drawer.expected_cash.expected_cash_cents - drawerBefore.expected_cash.expected_cash_cents).toBe(-1200);
    const [closed, closure] = await call('/fiscal-closures/daily/close', { body: {} });
    expect(closed).toBe(201);
    const [reported, report] = await call(`/fiscal-closures/daily/${closure.closure_number as number}/report`);
    expect(reported).toBe(200);
    expect(report.figures.net_ttc_cents).toBe(after.net_ttc_cents);
    expect(report.detail.tickets).toContainEqual(expect.objectContaining({ entry_id: refunded.journal_entry_id, kind: 'refund', receipt_number: refunded.receipt_number, total_ttc_cents: -1200 }));
  });
});

describe('an exempt sale refunded', () => {
  test('goes back before tax, and its refund nets the recap of intra-EU sales', async () => {
    const till = await openTill();
    const [, customer] = await call('/customers', { body: { customer_type: 'company', company_name: 'Radhaus GmbH', vat_number: 'DE136695976', billing_address: { country_code: 'DE' } }, till });
    const [, check] = await call('/vat-checks', { body: { vat_number: 'DE136695976' }, till });
    const article = addArticle({ price: 1200, stock: null });
    const line = { product_id: article, product_name: 'Article', quantity: 2, unit_ttc_cents: 1200, vat_rate: 20 };
    const body = { lines: [line], customer_id: customer.id, vat_treatment: 'eu_b2b_goods', vat_check_id: check.id, payments: [{ method: 'card', amount_cents: 2000 }], idempotency_key: randomUUID() };
    const [status, sold] = await call('/sales', { body, till });
    expect(status, JSON.stringify(sold)).toBe(201);
    const sale = { id: sold.id as string, entryId: (standin.db.prepare('SELECT journal_entry_id FROM sales WHERE id = ?').get(sold.id) as { journal_entry_id: string }).journal_entry_id, lineIds: [(standin.db.prepare('SELECT id FROM sale_lines WHERE sale_id = ?').get(sold.id) as { id: string }).id] };
    const [, reply] = await refund(till, sale, { mode: 'card_manual', reason: { code: 'customer_return' } });
    expect(reply.amount_cents).toBe(1000);
    expect(JSON.parse(sealedRefund(reply.journal_entry_id)!.payload)).toMatchObject({ total_ht_cents: -1000, total_vat_cents: 0, vat_treatment: 'eu_b2b_goods', customer_vat_number: 'DE136695976' });
    const period = `from=${encodeURIComponent(new Date(Date.now() - 60_000).toISOString())}&to=${encodeURIComponent(new Date(Date.now() + 60_000).toISOString())}`;
    const [, recap] = await call(`/vat-exports/recap?${period}`);
    expect(recap.rows).toContainEqual({ country_code: 'DE', vat_number: 'DE136695976', kind: 'goods', amount_ht_cents: 1000, sales: 1 });
  });
});

describe('restock', () => {
  test('puts the refunded units back once, as sale reversals of the ledger', async () => {
    const till = await openTill();
    const article = addArticle({ stock: 5 });
    const sale = await sell(till, { article, quantity: 3 });
    const [, refunded] = await refund(till, sale, { mode: 'cash_back', lines: [{ sale_line_id: sale.lineIds[0], quantity: 2 }] });
    const path = `/sale/refund/${refunded.journal_entry_id as string}/restock`;
    const stock = () => (standin.db.prepare('SELECT stock_qty FROM products WHERE id = ?').get(article) as { stock_qty: number }).stock_qty;
    const reversals = () => standin.db.prepare("SELECT quantity_delta FROM stock_movements WHERE product_id = ? AND reason = 'sale_reversal'").all(article);
    expect(stock()).toBe(2);
    expect(codeOf((await call(path, { body: { units: 3 }, till }))[1])).toBe('RESTOCK_EXCEEDS_REFUNDED');
    const [status, reply] = await call(path, { body: { units: 1 }, till });
    expect(status).toBe(200);
    expect(reply).toMatchObject({ refunded_units: 2, pending_units: 1 });
    expect((await call(`/sales/${sale.id}`))[1].restock.pending).toEqual([{ refund_entry_id: refunded.journal_entry_id, units: 1 }]);
    await call(path, { body: { units: 2 }, till });
    // A retry of what is already back writes nothing.
    await call(path, { body: { units: 2 }, till });
    expect(reversals()).toEqual([{ quantity_delta: 1 }, { quantity_delta: 1 }]);
    expect(stock()).toBe(4);
    expect((await call(`/sales/${sale.id}`))[1].restock.pending).toEqual([]);
    expect((await call(`/sale/refund/${randomUUID()}/restock`, { body: { units: 1 }, till }))[0]).toBe(404);
  });
});

describe('the journal', () => {
  test('lists a refund with its drawer and receipt, beside its sale', async () => {
    const till = await openTill();
    const sale = await sell(till);
    const [, reply] = await refund(till, sale, { mode: 'credit_note', reason: { code: 'other', note: ' abîmé ' } });
    const from = new Date(Date.now() - 60_000).toISOString();
    const to = new Date(Date.now() + 60_000).toISOString();
    const [, entries] = await call(`/journal?from=${encodeURIComponent(from)}&to=${encodeURIComponent(to)}`);
    const listed = (entries as unknown as Json[]).find((entry) => entry.id === reply.journal_entry_id)!;
    const session = standin.db.prepare("SELECT id FROM cash_sessions WHERE terminal_id = ? AND status = 'open'").get(till.id) as { id: string };
    expect(listed).toMatchObject({ entry_type: 'refund', sale_id: null, amount_total_cents: -1000, entry_cash_session_id: session.id, refund_receipt_number: reply.receipt_number });
    expect(listed.payload).toMatchObject({ mode: 'credit_note', sale_id: sale.entryId, reason: { code: 'other', note: 'abîmé' } });
    const [, bySale] = await call(`/journal/by-sale/${sale.id}`);
    expect(bySale.id).toBe(sale.entryId);
    expect(bySale.refunds.map((entry: Json) => entry.id)).toEqual([reply.journal_entry_id]);
    const csv = await (await standin.request(`/journal/export.csv?from=${encodeURIComponent(from)}&to=${encodeURIComponent(to)}&kinds=avoir`, { token: standin.token() })).text();
    expect(csv).toContain(reply.receipt_number);
  });
});

import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { startStandin, type RunningStandin, type JsonCall, type Json } from '../testing/fixture.ts';
import { CUSTOMER_FAMILY } from '../customers/customers.ts';
import { insertRecord } from '../resources/resource.ts';
import { giftCardArticleId } from './sale-gift-cards.ts';
import { issueStoredValue, storedValueByCode } from './stored-values.ts';

let standin: RunningStandin;
let giftArticle: string;
let till: { token: string };
const now = new Date('2026-01-31T10:00:00Z');

const call = (path: string, init: JsonCall = {}) => standin.call(path, { register: till.token, ...init });

beforeAll(async () => {
  standin = await startStandin({ now: () => now });
  giftArticle = giftCardArticleId(standin.db, standin.shop.establishmentId)!;
  till = standin.addRegister('Comptoir');
  await call('/sessions/open', { method: 'POST', body: { opening_float_cents: 0 } });
});
afterAll(() => standin.close());

const codeOf = (reply: Json) => String(reply.message).split(':')[0];

function cardLine(amount: number, storedValue: Json = {}, fields: Json = {}) {
  return { product_id: giftArticle, product_name: 'Carte cadeau', quantity: 1, unit_ttc_cents: amount, vat_rate: 0, stored_value: storedValue, ...fields };
}

function sale(lines: Json[], payments?: Json[], extra: Json = {}) {
  const total = lines.reduce((sum, line) => sum + Number(line.unit_ttc_cents) * Number(line.quantity), 0);
  return { lines, payments: payments ?? [{ method: 'cash', amount_cents: total }], idempotency_key: randomUUID(), ...extra };
}

const addArticle = () => standin.addArticle({ name: 'Sonnette', price_cents: 3000 }, now.toISOString());

function printedCard(fixedAmount: number | null = null) {
  const batchId = randomUUID();
  standin.db.prepare('INSERT INTO stored_value_batches (id, establishment_id, label, quantity, fixed_amount_cents, created_at) VALUES (?, ?, ?, 1, ?, ?)').run(
    batchId, standin.shop.establishmentId, 'Noël', fixedAmount, now.toISOString(),
  );
  return issueStoredValue(standin.db, standin.signingKey, {
    establishmentId: standin.shop.establishmentId, kind: 'gift_card', amountCents: fixedAmount ?? 0, state: 'inactive', issuedAt: now.toISOString(), expiresOn: null, batchId,
  });
}

/** The precheck names the refusal the sale then gives, from the same lines; the sale records nothing. */
async function expectRefusedAlike(lines: Json[], code: string, extra: Json = {}) {
  const { payments: _payments, idempotency_key: _key, ...ticket } = sale(lines, undefined, extra);
  const [, verdict] = await call('/sales/precheck', { method: 'POST', body: ticket });
  expect(verdict.gift_card_blocker).toEqual({ code });
  const before = saleCount();
  const [status, reply] = await call('/sales', { method: 'POST', body: sale(lines, undefined, extra) });
  expect([status >= 400, codeOf(reply)]).toEqual([true, code]);
  expect(saleCount()).toBe(before);
}

const saleCount = () => (standin.db.prepare('SELECT count(*) AS n FROM sales').get() as { n: number }).n;

describe('selling a gift card', () => {
  test('the shop has its gift-card article, kept out of the catalogue list', async () => {
    expect((await call('/establishments/me/gift-cards'))[1]).toMatchObject({ gift_card_product_id: giftArticle });
    const [, products] = await call('/products');
    expect((products as unknown as { id: string }[]).some((product) => product.id === giftArticle)).toBe(false);
  });

  test('issues an active card with its value and end day at 0 % VAT, whatever rate the till sent, and hands its code over once', async () => {
    const body = sale([cardLine(5000, { expires_on: null }, { vat_rate: 20 })]);
    const [status, reply] = await call('/sales', { method: 'POST', body });
    expect([status, reply.message]).toEqual([201, undefined]);
    const [issued] = reply.issued_gift_cards as Json[];
    expect(issued).toMatchObject({ amount_cents: 5000, expires_at: '2027-01-31', customer_id: null });
    expect(String(issued!.code)).toMatch(/^CC-[2-9A-HJ-NP-Z]{12}$/);
    expect(reply).toMatchObject({ created_at: now.toISOString(), total_vat_cents: 0, by_rate: [{ vat_rate: 0, ttc_cents: 5000 }] });
    const card = storedValueByCode(standin.db, standin.shop.establishmentId, String(issued!.code))!;
    expect(card).toMatchObject({ id: issued!.id, state: 'active', balance_cents: 5000, initial_amount_cents: 5000, sale_id: reply.id, expires_on: '2027-01-31' });
    expect(standin.db.prepare('SELECT stored_value, vat_rate FROM sale_lines WHERE sale_id = ?').get(reply.id)).toEqual({ stored_value: 1, vat_rate: 0 });

    const [again, repeat] = await call('/sales', { method: 'POST', body });
    expect([again, repeat.created_at]).toEqual([201, reply.created_at]);
    expect((repeat.issued_gift_cards as Json[])[0]).toMatchObject({ id: issued!.id, code: `CC-••••-••••-${String(issued!.code).slice(-4)}` });
    expect(saleCount()).toBe(1);
  });

  test.each([
    ['an article other than the gift card', () => [cardLine(3000, {}, { product_id: addArticle(), vat_rate: 20 })], 'GIFT_CARD_ON_NON_ANCHOR'],
    ['the gift-card article without its card', () => [{ ...cardLine(5000), stored_value: undefined }], 'GIFT_CARD_ON_NON_ANCHOR'],
    ['two cards on one line', () => [cardLine(5000, {}, { quantity: 2 })], 'GIFT_CARD_QUANTITY_INVALID'],
    ['a card of nothing', () => [cardLine(0)], 'GIFT_CARD_AMOUNT_INVALID'],
    ['a card above the ceiling', () => [cardLine(1_000_001)], 'GIFT_CARD_AMOUNT_INVALID'],
    ['a line discount', () => [cardLine(5000, {}, { line_discount: { percent: 10 } })], 'GIFT_CARD_NOT_DISCOUNTABLE'],
    ['an end day already past', () => [cardLine(5000, { expires_on: '2026-01-30' })], 'GIFT_CARD_EXPIRY_INVALID'],
    ['an end day beyond 60 months', () => [cardLine(5000, { expires_on: '2031-02-01' })], 'GIFT_CARD_EXPIRY_INVALID'],
    ['a customer the shop does not know', () => [cardLine(5000, { customer_id: 'nobody' })], 'GIFT_CARD_CUSTOMER_UNKNOWN'],
    ['an anonymised customer', () => [cardLine(5000, { customer_id: insertRecord(standin.db, CUSTOMER_FAMILY, standin.shop.establishmentId, { status: 'anonymized', customer_type: 'individual' }, now.toISOString()) })], 'GIFT_CARD_CUSTOMER_UNKNOWN'],
    ['an unknown printed card', () => [cardLine(5000, { physical_code: 'CC-ZZZZZZZZZZZZ' })], 'GIFT_CARD_NOT_FOUND'],
    ['a printed card of another amount', () => [cardLine(5000, { physical_code: printedCard(2000).code })], 'GIFT_CARD_AMOUNT_FIXED'],
    ['one printed card on two lines', () => {
      const { code } = printedCard();
      return [cardLine(5000, { physical_code: code }), cardLine(5000, { physical_code: code })];
    }, 'GIFT_CARD_ALREADY_ACTIVE'],
    ['a card on a booking balance', () => [cardLine(5000)], 'GIFT_CARD_ON_RESERVATION', { reservation_order_id: 'order-1' }],
    ['a card on a quote deposit', () => [cardLine(5000)], 'GIFT_CARD_ON_CONTEXT', { quote_id: 'quote-1' }],
  ])('refuses %s, in the precheck as in the sale, and records nothing', async (_case, lines, code, extra: Json = {}) => {
    await expectRefusedAlike(lines(), code, extra);
  });

  test('a card on the gift-card article once the shop retired it is refused, in the precheck as in the sale', async () => {
    standin.db.prepare('UPDATE products SET archived_at = ? WHERE id = ?').run(now.toISOString(), giftArticle);
    try {
      await expectRefusedAlike([cardLine(5000)], 'GIFT_CARD_CATEGORY_RETIRED');
    } finally {
      standin.db.prepare('UPDATE products SET archived_at = NULL WHERE id = ?').run(giftArticle);
    }
  });

  test('a ticket whose total is reduced is refused: a card sells at its value', async () => {
    const [, reply] = await call('/sales', { method: 'POST', body: sale([cardLine(5000)], [{ method: 'cash', amount_cents: 4500 }], { adjustments: [{ kind: 'manual_discount', amount_cents: 500 }] }) });
    expect(codeOf(reply)).toBe('GIFT_CARD_NOT_DISCOUNTABLE');
  });

  test.each(['gift_card', 'credit_note'] as const)('a ticket selling a card refuses paying by %s', async (kind) => {
    const spent = issueStoredValue(standin.db, standin.signingKey, {
      establishmentId: standin.shop.establishmentId, kind, amountCents: 5000, state: 'active', issuedAt: now.toISOString(), expiresOn: '2027-01-01',
    });
    const payment = { method: kind, amount_cents: 5000, [`${kind}_code`]: spent.code };
    const [, reply] = await call('/sales', { method: 'POST', body: sale([cardLine(5000)], [payment]) });
    expect(codeOf(reply)).toBe('GIFT_CARD_PAID_WITH_STORED_VALUE');
    expect((standin.db.prepare('SELECT balance_cents FROM stored_values WHERE id = ?').get(spent.id) as { balance_cents: number }).balance_cents).toBe(5000);
  });

  test('activates a printed card by its code, with its value and end day; a second activation is refused', async () => {
    const printed = printedCard(3000);
    const typed = `${printed.code.slice(0, 3).toLowerCase()}${printed.code.slice(3, 9)} ${printed.code.slice(9)}`;
    const [status, reply] = await call('/sales', { method: 'POST', body: sale([cardLine(3000, { physical_code: typed, expires_on: '2026-02-28' })]) });
    expect(status).toBe(201);
    expect((reply.issued_gift_cards as Json[])[0]).toMatchObject({ id: printed.id, code: printed.code, amount_cents: 3000, expires_at: '2026-02-28' });
    expect(storedValueByCode(standin.db, standin.shop.establishmentId, printed.code)).toMatchObject({ state: 'active', balance_cents: 3000, expires_on: '2026-02-28' });
    const [, twice] = await call('/sales', { method: 'POST', body: sale([cardLine(3000, { physical_code: printed.code })]) });
    expect(codeOf(twice)).toBe('GIFT_CARD_ALREADY_ACTIVE');
  });

  test('a shop that does not sell gift cards refuses the card line', async () => {
    await call('/establishments/me/gift-cards', { method: 'PUT', body: { gift_card_validity_months: 12, sells_gift_cards: false } });
    const [, reply] = await call('/sales', { method: 'POST', body: sale([cardLine(5000)]) });
    expect(codeOf(reply)).toBe('GIFT_CARDS_NOT_SOLD_HERE');
    await call('/establishments/me/gift-cards', { method: 'PUT', body: { gift_card_validity_months: 12, sells_gift_cards: true } });
  });
});

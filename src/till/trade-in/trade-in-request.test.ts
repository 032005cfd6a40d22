// The trade-in fields the till builds, recorded by the real stand-in: the service must read the
// drafts and the seller as the till sends them and take the objects' value as the first payment.
import { randomUUID } from 'node:crypto';
import { DEFAULT_TRADE_IN_PRESET } from '@tarvo/caisse-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startStandin, type RunningStandin } from '../../../standin/src/testing/fixture.ts';
import { sampleProduct } from '../../catalogue/testing/sample-product.ts';
import { addArticle } from '../ticket/cart.ts';
import { priceTicketState, type RuleApplier } from '../ticket/ticket-lines.ts';
import { BLANK_TICKET, type TicketState } from '../ticket/ticket-state.ts';
import { precheckBody, saleBody } from '../payment/sale-request.ts';
import { BLANK_SELLER, linkTradeInArticle, newTradeInDraft } from './trade-in-drafts.ts';

let standin: RunningStandin;
beforeAll(async () => {
  standin = await startStandin();
});
afterAll(() => standin.close());

const noRules: RuleApplier = (lines) => lines.map((line) => ({ ...line, rulePrice: null, nudge: null }));

async function post(path: string, body: unknown, headers: Record<string, string> = {}) {
  const reply = await standin.request(path, { method: 'POST', body: JSON.stringify(body), token: standin.token(), headers });
  return { status: reply.status, body: (await reply.json()) as Record<string, unknown> };
}

test('a ticket paid in part by a bike taken in trade is prechecked and recorded as the till built it', async () => {
  const bike = sampleProduct({ name: `Vélo ${randomUUID().slice(0, 4)}`, price_cents: 45_000, stock_qty: 3, vat_rate: 20 });
  const at = new Date().toISOString();
  standin.db
    .prepare("INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, created_at, updated_at) VALUES (?, ?, 'consumable', ?, ?, 20, 3, ?, ?)")
    .run(bike.id, standin.shop.establishmentId, bike.name, 45_000, at, at);
  const linked = await post('/trade-ins/article', { kind: 'bike', brand: 'Gitane', model: 'Organ’e' });
  const draft = linkTradeInArticle(
    { ...newTradeInDraft('t-1', DEFAULT_TRADE_IN_PRESET), brand: 'Gitane', model: 'Organ’e', fnuciNumber: 'FC-77', valueCents: 15_000, resalePriceCents: 30_000 },
    linked.body as { product_id: string; name: string },
  );
  const added = addArticle(BLANK_TICKET, bike, null);
  if (!added.ok) throw new Error('refused');
  const ticket: TicketState = {
    ...added.ticket,
    tradeIn: [draft],
    tradeInSeller: { ...BLANK_SELLER, full_name: 'Alex Roux', address_line: '1 quai Saint-Vincent', postal_code: '69001', city: 'Lyon', country_code: 'FR', id_document_kind: 'passport', id_document_number: '21CX45678', id_document_issued_on: '2021-03-04' },
  };
  const priced = priceTicketState(ticket, { currency: 'EUR', policy: { kind: 'none' }, applyRules: noRules });

  const verdict = await post('/sales/precheck', precheckBody(ticket, priced));
  expect([verdict.status, verdict.body.trade_in_blocker]).toEqual([200, null]);

  const till = standin.addRegister(`Caisse ${randomUUID().slice(0, 4)}`);
  const headers = { 'X-Register': till.token };
  expect((await post('/sessions/open', { opening_float_cents: 0 }, headers)).status).toBe(201);
  const body = { ...saleBody(ticket, priced, [{ id: 'card', method: 'card', amountCents: 30_000 }], 'EUR'), idempotency_key: randomUUID() };
  const sale = await post('/sales', body, headers);
  expect([sale.status, sale.body.trade_ins]).toEqual([201, [expect.objectContaining({ kind: 'bike', brand: 'Gitane', value_cents: 15_000 })]]);
});

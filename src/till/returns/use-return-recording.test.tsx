import { act, renderHook } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { createElement, type ReactNode } from 'react';
import { randomUUID } from 'node:crypto';
import { settleExchange, type ExchangeSettlement } from '@tarvo/caisse-core';
import { expect, test } from 'vitest';
import { serveStandinAtRegister } from '../../testing/standin-for-file.ts';
import { setActiveCurrency } from '../../money';
import type { ReturnContext } from './return-context.ts';

// A card return against a real stand-in and its scripted terminal, on loopback: the till planned
// on the card's capacity as it read it, and the card has given back part of it since.
const { standin, till } = await serveStandinAtRegister({ settings: { testRoutes: true } });
const { adopt } = await import('../../services/session.service.ts');
adopt(standin.token(), 'fr');
const { useReturnRecording, recordedReturn } = await import('./use-return-recording.ts');
const { tillTicket } = await import('../ticket/till-ticket.ts');
setActiveCurrency('EUR');

// Answers read loosely: the test checks their fields one by one.
type Json = Record<string, any>;

async function call(method: string, path: string, body?: unknown): Promise<{ status: number; body: Json }> {
  const reply = await standin.request(path, { method, token: standin.token(), headers: { 'X-Register': till.token }, ...(body === undefined ? {} : { body: JSON.stringify(body) }) });
  return { status: reply.status, body: (await reply.json()) as Json };
}

async function cardPayment(amount: number): Promise<string> {
  await call('POST', '/testing/card-terminal', { readers: [{ id: 'tmr_comptoir', label: 'Comptoir', default_for: [till.id] }] });
  const started = await call('POST', '/caisse/payments/card', { amount_cents: amount });
  expect(started.status).toBe(201);
  const intent = started.body.payment_intent_id as string;
  // Without a script, a payment succeeds on its second poll.
  await call('GET', `/caisse/payments/card/${intent}`);
  expect((await call('GET', `/caisse/payments/card/${intent}`)).body.status).toBe('succeeded');
  return intent;
}

test('the card took less than the till planned: the precheck asked again with a credit-note remainder says how much, and the return goes with the remainder chosen', async () => {
  expect((await call('POST', '/sessions/open', { opening_float_cents: 0 })).status).toBe(201);
  const at = new Date().toISOString();
  const article = randomUUID();
  standin.db
    .prepare("INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, created_at, updated_at) VALUES (?, ?, 'consumable', 'Sacoche', 2500, 20, 10, ?, ?)")
    .run(article, standin.shop.establishmentId, at, at);
  const intent = await cardPayment(3_000);
  const line = { product_id: article, product_name: 'Sacoche', quantity: 1, unit_ttc_cents: 2_500, vat_rate: 20 };
  const sold = await call('POST', '/sales', { lines: [line, line], payments: [{ method: 'card_stripe', amount_cents: 3_000, stripe_payment_intent_id: intent }, { method: 'cash', amount_cents: 2_000 }], idempotency_key: randomUUID() });
  expect(sold.status).toBe(201);
  const returnable = (await call('GET', `/returns/sale/${sold.body.id}`)).body;
  const [first, second] = returnable.lines as { sale_line_id: string }[];
  // The till read the card's 30,00 €; a refund elsewhere then took 25,00 € of it.
  const elsewhere = await call('POST', `/sale/${returnable.sale_entry_id}/refund`, { mode: 'card_back', lines: [{ sale_line_id: first!.sale_line_id, quantity: 1 }], packs: [], idempotency_key: randomUUID() });
  expect(elsewhere.status).toBe(201);

  const context: ReturnContext = {
    saleId: sold.body.id,
    saleEntryId: returnable.sale_entry_id,
    receiptNumber: returnable.receipt_number,
    occurredAt: returnable.occurred_at,
    customerId: null,
    customerName: null,
    selection: { lines: [{ saleLineId: second!.sale_line_id, quantity: 1, unitIds: [] }], packs: [] },
    choice: 'card_back',
    remainder: null,
    tenderScheme: null,
    reason: null,
    tradeInOutcomes: {},
    partial: false,
    pending: null,
  };
  const planned = (remainder: 'credit_note' | null) =>
    settleExchange({
      returnedCents: 2_500,
      newTotalCents: 0,
      mode: 'card_back',
      remainderMode: remainder,
      currency: 'EUR',
      cardSources: [{ pi_row_id: intent, refundable_cents: 3_000, created_at: at, brand: 'visa', last4: '4242' }],
    }) as { ok: true } & ExchangeSettlement;
  const client = new QueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => createElement(QueryClientProvider, { client }, children);
  const ticket = tillTicket.getState().ticket;
  const { result, rerender } = renderHook(({ context }) => useReturnRecording(context, ticket, { totalCents: 0 } as never), { wrapper, initialProps: { context } });

  await act(() => result.current.record(planned(null)));
  expect([result.current.message?.key, result.current.cardShortCents]).toEqual(['return.card_capacity_short', 500]);
  expect(result.current.message?.values?.amount).toMatch(/^5,00/);

  rerender({ context: { ...context, remainder: 'credit_note' } });
  await act(() => result.current.record(planned('credit_note')));
  expect(result.current.message).toBeNull();
  expect(recordedReturn.get()?.refund).toMatchObject({ amount_cents: 2_500, credit_note: { remaining_cents: 2_000 } });
  expect(recordedReturn.get()?.refund.settlement.legs).toEqual([expect.objectContaining({ method: 'card', amount_cents: 500 }), { method: 'credit_note', amount_cents: 2_000 }]);
});

import { randomUUID } from 'node:crypto';
import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import type { ProductRecord } from '@tarvo/caisse-core';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { callAtRegister, serveStandinAtRegister, type Json } from '../../testing/standin-for-file.ts';
import { issueStoredValue } from '../../../standin/src/storedValue/stored-values.ts';

// What an exchange leaves to pay, taken on the till's payment panel against a real stand-in on loopback.
const { standin, till } = await serveStandinAtRegister({ settings: { testRoutes: true } });
const token = standin.token();
sessionStorage.setItem('jwt', token);

await import('../../i18n');
const { renderScreen } = await import('../../testing/render-screen.tsx');
const { TillScreen } = await import('../TillScreen');
const { adopt } = await import('../../services/session.service.ts');
const { tillTicket } = await import('../ticket/till-ticket.ts');
const { addArticle } = await import('../ticket/cart.ts');
const { returnContextOf } = await import('./start-return.ts');
const { recordedReturn } = await import('./use-return-recording.ts');
const { setMoneyContext } = await import('../../money');
setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });

const call = callAtRegister(standin, till);

await call('/sessions/open', { opening_float_cents: 0 });
const product = (name: string, price: number) => call('/products', { type: 'consumable', name, price_cents: price, vat_rate: 20, stock_qty: 20 }) as Promise<ProductRecord>;
const tube = await product('Chambre à air', 3_000);
const tyre = await product('Pneu route', 8_000);

const row = <T,>(sql: string, ...params: unknown[]) => standin.db.prepare(sql).all(...params) as T[];
const paymentsOf = (saleId: string) => row<{ method: string; amount_cents: number; received_cents: number | null }>('SELECT method, amount_cents, received_cents FROM sale_payments WHERE sale_id = ? ORDER BY position', saleId);
const refundsOf = (saleId: string) => row<{ n: number }>('SELECT count(*) AS n FROM sale_refunds WHERE sale_id = ?', saleId)[0]!.n;
const salesSoldFrom = (saleId: string) => row<{ id: string }>(`SELECT id FROM sales WHERE id <> ? AND created_at >= (SELECT created_at FROM sales WHERE id = ?)`, saleId, saleId);

beforeEach(() => {
  adopt(token, 'fr');
  tillTicket.reset();
  recordedReturn.set(null);
});
afterEach(() => vi.unstubAllGlobals());

/** A tube sold in cash, brought back: its return on the ticket with a tyre taken instead (50,00 left to pay). */
async function exchangeOnTicket(): Promise<string> {
  const sold = await call('/sales', { lines: [{ product_id: tube.id, product_name: tube.name, quantity: 1, unit_ttc_cents: 3_000, vat_rate: 20 }], payments: [{ method: 'cash', amount_cents: 3_000 }], idempotency_key: randomUUID() });
  const sale = await call(`/returns/sale/${sold.id as string}`);
  const context = { ...returnContextOf(sale as never), selection: { lines: [{ saleLineId: sale.lines[0].sale_line_id as string, quantity: 1, unitIds: [] }], packs: [] } };
  const added = addArticle({ ...tillTicket.getState().ticket, context: { kind: 'return', context } }, tyre, null);
  if (!added.ok) throw new Error('refused');
  act(() => tillTicket.replaceTicket(added.ticket));
  renderScreen(<TillScreen />);
  await waitFor(() => expect(screen.getByTestId('return-to-collect').textContent).toMatch(/50,00/));
  await waitFor(() => expect(screen.getByTestId('pay').hasAttribute('disabled')).toBe(false));
  expect(screen.getByTestId('pay').textContent).toMatch(/50,00/);
  fireEvent.click(screen.getByTestId('pay'));
  await screen.findByTestId('payment-panel');
  expect(screen.getByTestId('payment-due').textContent).toMatch(/^50,00/);
  return sold.id as string;
}

const issueGiftCard = (amountCents: number) =>
  issueStoredValue(standin.db, standin.signingKey, { establishmentId: standin.shop.establishmentId, kind: 'gift_card', amountCents, state: 'active', issuedAt: new Date().toISOString(), expiresOn: '2099-01-01' });
const type = (testId: string, value: string) => fireEvent.change(screen.getByTestId(testId), { target: { value } });

test('split between cash and a gift card: the returned value pays first, the panel takes the rest, the card is debited', async () => {
  const card = issueGiftCard(10_000);
  const origin = await exchangeOnTicket();

  // Split in two: half on the gift card, the other half in cash, the customer handing over 30,00.
  fireEvent.click(screen.getByTestId('split-arm'));
  fireEvent.click(screen.getByTestId('tender-gift_card'));
  type('stored-value-code', card.code);
  await waitFor(() => expect((screen.getByTestId('stored-value-amount') as HTMLInputElement).value).toBe('50,00\u202f€'));
  type('stored-value-amount', '25');
  fireEvent.click(screen.getByTestId('stored-value-add'));
  await waitFor(() => expect(screen.getByTestId('payment-remaining').textContent).toMatch(/^25,00/));
  fireEvent.click(screen.getByTestId('tender-cash'));
  type('payment-amount-cash', '30');
  fireEvent.blur(screen.getByTestId('payment-amount-cash'));
  await waitFor(() => expect(screen.getByTestId('payment-change').textContent).toMatch(/^5,00/));
  fireEvent.click(screen.getByTestId('record-sale'));

  await screen.findByTestId('return-done');
  expect(screen.getByTestId('return-done-sale').textContent).toMatch(/80,00/);
  expect(screen.getByTestId('return-done-change').textContent).toMatch(/5,00/);
  const [sale] = salesSoldFrom(origin);
  // The panel's lines as entered, then the credit the return applied to the new articles.
  expect(paymentsOf(sale!.id)).toEqual([
    { method: 'gift_card', amount_cents: 2_500, received_cents: null },
    { method: 'cash', amount_cents: 2_500, received_cents: 3_000 },
    { method: 'credit_note', amount_cents: 3_000, received_cents: null },
  ]);
  expect((standin.db.prepare('SELECT balance_cents FROM stored_values WHERE id = ?').get(card.id) as { balance_cents: number }).balance_cents).toBe(7_500);
  expect(refundsOf(origin)).toBe(1);
});

test('split between a keyed card and cash: the done view shows the new lines and every payment as recorded, with the change', async () => {
  await exchangeOnTicket();
  fireEvent.click(screen.getByTestId('split-arm'));
  fireEvent.click(screen.getByTestId('tender-card'));
  type('payment-amount-card', '20');
  fireEvent.blur(screen.getByTestId('payment-amount-card'));
  await waitFor(() => expect(screen.getByTestId('payment-remaining').textContent).toMatch(/^30,00/));
  fireEvent.click(screen.getByTestId('tender-cash'));
  type('payment-amount-cash', '40');
  fireEvent.blur(screen.getByTestId('payment-amount-cash'));
  await waitFor(() => expect(screen.getByTestId('payment-change').textContent).toMatch(/^10,00/));
  fireEvent.click(screen.getByTestId('record-sale'));

  await screen.findByTestId('return-done');
  const items = (testId: string) => [...screen.getByTestId(testId).querySelectorAll('li')].map((item) => item.textContent!.replace(/\s+/g, ' '));
  expect(items('return-done-sale-lines')).toEqual(['1 × Pneu route80,00 €']);
  expect(items('return-done-sale-payments')).toEqual(['Carte (saisie manuelle)20,00 €', 'Espèces30,00 €', 'Avoir30,00 €']);
  expect(screen.getByTestId('return-done-change').textContent).toMatch(/10,00/);
});

test('a terminal card taking it all records by itself; an answer lost after the write is retried with the same body, the card charged once', async () => {
  await call('/testing/card-terminal', { readers: [{ id: `reader-${till.id}`, label: 'TPE comptoir', default_for: [till.id] }], next_payments: [{ outcome: 'succeed', polls: 1 }] });
  const origin = await exchangeOnTicket();

  // The first recording goes through, its answer never comes back.
  const realFetch = globalThis.fetch;
  const sent: Json[] = [];
  let lose = true;
  vi.stubGlobal('fetch', async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = String(input instanceof Request ? input.url : input);
    if (!url.endsWith('/returns') || init?.method !== 'POST') return realFetch(input, init);
    sent.push(JSON.parse(String(init.body)) as Json);
    const reply = await realFetch(input, init);
    if (!lose) return reply;
    lose = false;
    throw new TypeError('Failed to fetch');
  });

  // The readers are read when the panel opens.
  await waitFor(() => expect(screen.getByTestId('tender-terminal').hasAttribute('disabled')).toBe(false));
  fireEvent.click(screen.getByTestId('tender-terminal'));
  await waitFor(() => expect((screen.getByTestId('terminal-amount') as HTMLInputElement).value).toMatch(/^50,00/));
  fireEvent.click(screen.getByTestId('terminal-start'));
  await waitFor(() => expect(screen.getByTestId('return-message').textContent).toMatch(/La réponse n’est pas arrivée/), { timeout: 15_000 });
  // Held as sent: nothing is paid again while the outcome is open.
  expect(screen.queryByTestId('payment-panel')).toBeNull();

  fireEvent.click(screen.getByTestId('return-retry'));
  await screen.findByTestId('return-done');
  expect(sent).toHaveLength(2);
  expect(sent[1]).toEqual(sent[0]);
  const terminalPayments = sent[0]!.replacement.payments as Json[];
  expect(terminalPayments).toEqual([{ method: 'card_stripe', amount_cents: 5_000, stripe_payment_intent_id: expect.any(String) }]);
  expect(row('SELECT id FROM card_payments WHERE establishment_id = ?', standin.shop.establishmentId)).toHaveLength(1);
  const sales = salesSoldFrom(origin);
  expect(sales).toHaveLength(1);
  expect(paymentsOf(sales[0]!.id).map((payment) => payment.method)).toEqual(['card_stripe', 'credit_note']);
  expect(refundsOf(origin)).toBe(1);
}, 30_000);

test('the new sale refused after the refund: ending without it gives the captured card payment back before the ticket clears', async () => {
  await call('/testing/card-terminal', { readers: [{ id: `reader-${till.id}`, label: 'TPE comptoir', default_for: [till.id] }], next_payments: [{ outcome: 'succeed', polls: 1 }] });
  const card = issueGiftCard(1_000);
  const origin = await exchangeOnTicket();
  fireEvent.click(screen.getByTestId('tender-gift_card'));
  type('stored-value-code', card.code);
  await waitFor(() => expect((screen.getByTestId('stored-value-amount') as HTMLInputElement).value).toBe('10,00\u202f€'));
  fireEvent.click(screen.getByTestId('stored-value-add'));
  await waitFor(() => expect(screen.getByTestId('tender-terminal').hasAttribute('disabled')).toBe(false));
  fireEvent.click(screen.getByTestId('tender-terminal'));
  fireEvent.click(await screen.findByTestId('terminal-start'));
  await screen.findByTestId('payment-line-terminal', undefined, { timeout: 15_000 });
  // The card is spent elsewhere meanwhile: the refund goes through, the new sale does not.
  standin.db.prepare('UPDATE stored_values SET balance_cents = 0 WHERE id = ?').run(card.id);
  fireEvent.click(screen.getByTestId('record-sale'));
  await waitFor(() => expect(screen.getByTestId('return-message').textContent).toMatch(/solde/));
  expect(refundsOf(origin)).toBe(1);

  fireEvent.click(screen.getByTestId('return-abandon-pending'));
  fireEvent.click(await screen.findByTestId('terminal-guard-refund'));
  await screen.findByTestId('return-done');
  expect(screen.queryByTestId('return-done-sale')).toBeNull();
  expect(salesSoldFrom(origin)).toHaveLength(0);
  expect(row<{ status: string }>('SELECT status FROM card_payments WHERE establishment_id = ? ORDER BY created_at DESC LIMIT 1', standin.shop.establishmentId)[0]!.status).toBe('refunded');
}, 30_000);

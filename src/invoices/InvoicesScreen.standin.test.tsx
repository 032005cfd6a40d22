import { randomUUID } from 'node:crypto';
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { expect, test } from 'vitest';
import { serveStandinForFile } from '../testing/standin-for-file.ts';
import { measureListBodyAs } from '../testing/list-rows.ts';

// The invoices screen against a real stand-in: a sale's invoice is listed, opened and cancelled by a credit note.
const standin = await serveStandinForFile();
// The list draws its rows through a virtual scroller, which the test document cannot lay out.
measureListBodyAs({ width: 1400, height: 700 });
const token = standin.token();
sessionStorage.setItem('jwt', token);

await import('../i18n');
const { renderScreen } = await import('../testing/render-screen.tsx');
const { InvoicesScreen } = await import('./InvoicesScreen');
const { adopt } = await import('../services/session.service.ts');
const { formatFragment } = await import('../navigation/routes.ts');
const { setMoneyContext } = await import('../money');
setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });

async function call(path: string, body?: unknown, init: { method?: string; headers?: Record<string, string> } = {}) {
  const reply = await standin.request(path, { method: init.method ?? (body === undefined ? 'GET' : 'POST'), token, headers: init.headers ?? {}, ...(body === undefined ? {} : { body: JSON.stringify(body) }) });
  expect(reply.status, await reply.clone().text()).toBeLessThan(300);
  return (await reply.json()) as Record<string, any>;
}

const shop = standin.shop.establishmentId;
const till = standin.addRegister('Caisse factures');
await call('/sessions/open', { opening_float_cents: 0 }, { headers: { 'X-Register': till.token } });
const article = randomUUID();
const now = new Date().toISOString();
standin.db
  .prepare(`INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, created_at, updated_at) VALUES (?, ?, 'consumable', 'Pneu', 1200, 20, NULL, ?, ?)`)
  .run(article, shop, now, now);
const customer = await call('/customers', { first_name: 'Léa', last_name: 'Guidon', email: 'lea@example.test' });
const sale = await call(
  '/sales',
  { lines: [{ product_id: article, product_name: 'Pneu', quantity: 2, unit_ttc_cents: 1200, vat_rate: 20 }], payments: [{ method: 'cash', amount_cents: 2400 }], idempotency_key: randomUUID() },
  { headers: { 'X-Register': till.token } },
);
await call(`/sales/${sale.id}/customer`, { customer_id: customer.id }, { method: 'PATCH' });
const invoice = await call(`/establishments/${shop}/invoices/for-sale/${sale.id}`, {});

test('a sale’s invoice is listed, opened in its panel and cancelled by a credit note that the list then shows', async () => {
  const user = userEvent.setup();
  adopt(token, 'fr');
  window.location.hash = formatFragment({ screen: 'factures' });
  renderScreen(<InvoicesScreen />, { recordPanels: true, toasts: true });
  const row = await screen.findByTestId('invoice-row');
  expect(row.textContent).toContain(invoice.number);
  expect(row.textContent).toContain('Léa Guidon');
  expect(within(row).getByText('Réglée')).toBeTruthy();

  await user.click(within(row).getByText(invoice.number));
  const panel = await screen.findByTestId('invoice-panel');
  await user.click(within(panel).getByTestId('invoice-menu'));
  await user.click(await screen.findByTestId('invoice-credit-note'));
  await user.click(within(await screen.findByTestId('invoice-credit-note-dialog')).getByTestId('invoice-credit-note-confirm'));

  // The new credit note opens in its turn, linked to the invoice it cancels.
  const chain = await screen.findByTestId('invoice-chain');
  expect(within(chain).getByTestId('invoice-chain-open-corrected').textContent).toBe(invoice.number);
  await waitFor(() => expect(screen.getAllByTestId('invoice-row')).toHaveLength(2));
  const statuses = screen.getAllByTestId('invoice-row').map((listed) => listed.textContent);
  expect(statuses.some((text) => text!.includes('Avoir') && text!.includes('-24,00'))).toBe(true);
  expect(statuses.some((text) => text!.includes(invoice.number) && text!.includes('Annulée'))).toBe(true);
});

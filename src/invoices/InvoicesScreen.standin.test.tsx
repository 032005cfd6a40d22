import { randomUUID } from 'node:crypto';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterAll, expect, test, vi } from 'vitest';
import { startStandin } from '../../standin/src/testing/fixture.ts';

// The invoices screen against a real stand-in: a sale's invoice is listed, opened and cancelled by a credit note.
const standin = await startStandin();
const server = vi.hoisted(() => ({ base: '' }));
vi.mock('../services/api-base.ts', () => ({
  get apiBase() {
    return server.base;
  },
}));
server.base = standin.url;
// The list draws its rows through a virtual scroller, which the test document cannot lay out.
vi.stubGlobal('ResizeObserver', class {
  constructor(private readonly report: ResizeObserverCallback) {}
  observe(target: Element) {
    this.report([{ target, contentRect: { width: 1400, height: 700 } } as unknown as ResizeObserverEntry], this as unknown as ResizeObserver);
  }
  unobserve() {}
  disconnect() {}
});
vi.mock('@tanstack/react-virtual', () => ({
  useVirtualizer: ({ count, estimateSize }: { count: number; estimateSize: (index: number) => number }) => {
    const items = Array.from({ length: count }, (_, index) => ({ index, key: index, start: index * estimateSize(index), size: estimateSize(index) }));
    return { getVirtualItems: () => items, getTotalSize: () => items.reduce((sum, item) => sum + item.size, 0), scrollOffset: 0, scrollToIndex: () => {} };
  },
}));
const token = standin.token();
sessionStorage.setItem('jwt', token);

await import('../i18n');
const { InvoicesScreen } = await import('./InvoicesScreen');
const { NavigationProvider } = await import('../shell/navigation-state');
const { RecordPanelsProvider } = await import('../shell/record-panels');
const { ToastProvider } = await import('../components');
const { adopt } = await import('../services/session.service.ts');
const { formatFragment } = await import('../navigation/routes.ts');
const { setMoneyContext } = await import('../money');
setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });
afterAll(() => standin.close());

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
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <NavigationProvider access={null}>
        <ToastProvider>
          <RecordPanelsProvider>
            <InvoicesScreen />
          </RecordPanelsProvider>
        </ToastProvider>
      </NavigationProvider>
    </QueryClientProvider>,
  );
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

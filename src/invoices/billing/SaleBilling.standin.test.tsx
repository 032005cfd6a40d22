import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { randomUUID } from 'node:crypto';
import { beforeAll, expect, test } from 'vitest';
import { ownerAccess } from '../../navigation/testing/owner-access.ts';
import { callAtRegister, serveStandinAtRegister } from '../../testing/standin-for-file.ts';

const { NavigationProvider } = await import('../../shell/navigation-state');
const { RecordPanelsProvider } = await import('../../shell/record-panels');
const { setMoneyContext } = await import('../../money/money.ts');
const { adopt } = await import('../../services/session.service.ts');
const { SaleBilling } = await import('./SaleBilling');

const { standin, till } = await serveStandinAtRegister();
const call = callAtRegister(standin, till);

beforeAll(async () => {
  setMoneyContext({ currency: 'EUR', locale: 'fr-FR', legal_country_code: 'FR' });
  adopt(standin.token(), 'fr');
  await call('/sessions/open', { opening_float_cents: 0 });
});

test('a sale is invoiced from its drawer and e-mailed, its payments corrected, and its outdated invoice replaced by a credit note and a new invoice', async () => {
  const customer = await call('/customers', { first_name: 'Jeanne', last_name: 'Vélo', email: 'jeanne@example.test' });
  const article = randomUUID();
  const at = new Date().toISOString();
  standin.db
    .prepare("INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, created_at, updated_at) VALUES (?, ?, 'consumable', 'Pneu', 1200, 20, NULL, ?, ?)")
    .run(article, standin.shop.establishmentId, at, at);
  const sale = await call('/sales', { lines: [{ product_id: article, product_name: 'Pneu', quantity: 2, unit_ttc_cents: 1200, vat_rate: 20 }], payments: [{ method: 'cash', amount_cents: 2400 }], idempotency_key: randomUUID() });
  const saleId = sale.id as string;
  await standin.request(`/sales/${saleId}/customer`, { method: 'PATCH', token: standin.token(), body: JSON.stringify({ customer_id: customer.id }) });

  const client = new QueryClient();
  const access = ownerAccess('journal');
  const state = { saleId, entry: null, sale: undefined, refunds: [], corrections: [], openForm() {}, closeForm() {}, closeDrawer() {} };
  render(
    <QueryClientProvider client={client}>
      <NavigationProvider access={access}>
        <RecordPanelsProvider>
          <SaleBilling state={{ ...state, sale: { customer_id: customer.id } as never }} />
        </RecordPanelsProvider>
      </NavigationProvider>
    </QueryClientProvider>,
  );
  const section = await screen.findByTestId('sale-billing');
  await userEvent.click(await within(section).findByTestId('sale-billing-issue'));
  const first = await within(section).findByTestId('sale-billing-number');
  const firstNumber = first.textContent!;
  expect(within(section).queryByTestId('sale-billing-outdated')).toBeNull();

  // Once its file is drawn, the invoice is e-mailed to its customer and its button says so.
  const email = within(section).getByTestId('sale-billing-email');
  await waitFor(() => expect(within(section).getByTestId('sale-billing-download')).toBeTruthy(), { timeout: 10_000 });
  await userEvent.click(email);
  await userEvent.click(await screen.findByTestId('email-sheet-send'));
  await waitFor(() => expect(within(section).getByTestId('sale-billing-email').textContent).toBe('Envoyé à jeanne@example.test'), { timeout: 10_000 });

  await call(`/sales/${saleId}/payments`, { payments: [{ method: 'card', amount_cents: 2400 }], idempotency_key: randomUUID() });
  await client.invalidateQueries();
  expect((await within(section).findByTestId('sale-billing-outdated')).textContent).toBe(`La facture ${firstNumber} indique un autre moyen de paiement.`);

  await userEvent.click(within(section).getByTestId('sale-billing-reissue'));
  await userEvent.click(within(await screen.findByTestId('sale-billing-reissue-confirm')).getByTestId('sale-billing-reissue-go'));
  await waitFor(() => expect(within(section).getByTestId('sale-billing-number').textContent).not.toBe(firstNumber), { timeout: 10_000 });
  expect(within(section).getByTestId('invoice-chain-corrected').textContent).toContain(firstNumber);
  expect(within(section).queryByTestId('sale-billing-outdated')).toBeNull();
  const invoices = standin.db.prepare('SELECT doc_type FROM invoices WHERE sale_id = ? ORDER BY number').all(saleId) as { doc_type: string }[];
  expect(invoices.map((row) => row.doc_type).sort()).toEqual(['credit_note', 'invoice', 'invoice']);
});

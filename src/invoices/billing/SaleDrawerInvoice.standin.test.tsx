import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { randomUUID } from 'node:crypto';
import { beforeAll, expect, test } from 'vitest';
import { ownerAccess } from '../../navigation/testing/owner-access.ts';
import { callAtRegister, serveStandinAtRegister } from '../../testing/standin-for-file.ts';

const { NavigationProvider } = await import('../../shell/navigation-state');
const { RecordPanelsProvider } = await import('../../shell/record-panels');
const { setMoneyContext } = await import('../../money/money.ts');
const { adopt } = await import('../../services/session.service.ts');
const { RecordDrawer } = await import('../../journal/drawer/RecordDrawer');

const { standin, till } = await serveStandinAtRegister();
const call = callAtRegister(standin, till);

beforeAll(async () => {
  setMoneyContext({ currency: 'EUR', locale: 'fr-FR', legal_country_code: 'FR' });
  adopt(standin.token(), 'fr');
  await call('/sessions/open', { opening_float_cents: 0 });
});

const documentsOf = (saleId: string) =>
  standin.db.prepare('SELECT doc_type, number, customer_snapshot FROM invoices WHERE sale_id = ? ORDER BY issued_at, number').all(saleId) as { doc_type: string; number: string; customer_snapshot: string }[];

test('in the sale drawer, a customer picked is linked to the sale, which is then invoiced, and a payment correction made with "Corriger et refaire la facture" cancels and replaces its invoice', { timeout: 30_000 }, async () => {
  const customer = await call('/customers', { first_name: 'Jeanne', last_name: 'Vélo', email: 'jeanne@example.test' });
  const article = randomUUID();
  const at = new Date().toISOString();
  standin.db
    .prepare("INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, created_at, updated_at) VALUES (?, ?, 'consumable', 'Pneu', 1200, 20, NULL, ?, ?)")
    .run(article, standin.shop.establishmentId, at, at);
  const sale = await call('/sales', { lines: [{ product_id: article, product_name: 'Pneu', quantity: 2, unit_ttc_cents: 1200, vat_rate: 20 }], payments: [{ method: 'cash', amount_cents: 2400 }], idempotency_key: randomUUID() });
  const saleId = sale.id as string;

  const access = ownerAccess('journal');
  render(
    <QueryClientProvider client={new QueryClient()}>
      <NavigationProvider access={access}>
        <RecordPanelsProvider>
          <RecordDrawer route={{ screen: 'journal', saleId }} entry={null} entries={[]} onClose={() => {}} />
        </RecordPanelsProvider>
      </NavigationProvider>
    </QueryClientProvider>,
  );
  await screen.findByTestId('sale-drawer');
  // Without a customer, the sale has nothing to invoice.
  await userEvent.click(await screen.findByTestId('sale-customer-link'));
  expect(screen.queryByTestId('sale-billing')).toBeNull();
  await userEvent.type(await screen.findByTestId('customer-picker-search'), 'Vélo');
  await userEvent.click(await screen.findByTestId(`customer-pick-${customer.id as string}`));

  const section = await screen.findByTestId('sale-billing', {}, { timeout: 10_000 });
  expect((await call(`/sales/${saleId}`)).customer_id).toBe(customer.id);
  const issue = await within(section).findByTestId('sale-billing-issue');
  expect(issue.textContent).toBe('Émettre une facture');
  await userEvent.click(issue);
  const firstNumber = (await within(section).findByTestId('sale-billing-number')).textContent!;
  expect(JSON.parse(documentsOf(saleId)[0]!.customer_snapshot)).toMatchObject({ full_name: 'Jeanne Vélo', email: 'jeanne@example.test' });

  await userEvent.click(await screen.findByTestId('sale-payments-correct'));
  fireEvent.click(await screen.findByTestId('payment-correction-method-0'));
  fireEvent.click(screen.getByRole('option', { name: 'Carte bancaire' }));
  await userEvent.click(screen.getByTestId('payment-correction-submit-invoice'));

  const replaced = await screen.findByTestId('sale-billing', {}, { timeout: 10_000 });
  await waitFor(() => expect(within(replaced).getByTestId('sale-billing-number').textContent).not.toBe(firstNumber), { timeout: 10_000 });
  expect(within(replaced).getByTestId('invoice-chain-corrected').textContent).toContain(firstNumber);
  expect(within(replaced).queryByTestId('sale-billing-outdated')).toBeNull();
  const documents = documentsOf(saleId);
  expect(documents.map((row) => row.doc_type)).toEqual(['invoice', 'credit_note', 'invoice']);
  expect(documents[2]!.number).toBe(within(replaced).getByTestId('sale-billing-number').textContent);
  expect(((await call(`/sales/${saleId}`)).payments as { method: string }[]).map((payment) => payment.method)).toEqual(['card']);
});

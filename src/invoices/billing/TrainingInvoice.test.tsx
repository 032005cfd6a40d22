import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { serveFrom } from '../../testing/service-address.ts';
import { startStandin, type RunningStandin } from '../../../standin/src/testing/fixture.ts';

let standin: RunningStandin;
let trainingToken = '';
let twinId = '';
let call: (path: string, body?: unknown, method?: string) => Promise<Record<string, unknown>>;
beforeAll(async () => {
  standin = await startStandin();
  serveFrom(standin.url);
  const till = standin.addRegister('Comptoir');
  const entered = (await (await standin.request('/training/enter', { method: 'POST', token: standin.token(), body: JSON.stringify({ supervisor_user_id: standin.shop.ownerId }) })).json()) as Record<string, string>;
  trainingToken = entered.training_token!;
  twinId = (standin.db.prepare('SELECT id FROM establishments WHERE training_twin_of = ?').get(standin.shop.establishmentId) as { id: string }).id;
  // The till as it loads in training: the real session beside the training one, which its requests carry.
  localStorage.setItem('tarvo.caisse.registerToken', till.token);
  sessionStorage.setItem('jwt', entered.access_token!);
  sessionStorage.setItem('tarvo.caisse.training', JSON.stringify({ token: trainingToken, supervisorName: 'Camille', sessionId: entered.session_id }));
  call = async (path, body, method = body === undefined ? 'GET' : 'POST') =>
    (await (await standin.request(path, { method, ...(body === undefined ? {} : { body: JSON.stringify(body) }), token: trainingToken, headers: { 'X-Register': till.token } })).json()) as Record<string, unknown>;
  await call('/sessions/open', { opening_float_cents: 0 });
});
afterAll(() => standin.close());

test('an invoice issued in training belongs to the training shop and carries its mark, the real shop numbering nothing', async () => {
  const { SuccessInvoice } = await import('./SuccessInvoice');
  const article = randomUUID();
  const at = new Date().toISOString();
  standin.db
    .prepare("INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, created_at, updated_at) VALUES (?, ?, 'consumable', 'Pneu', 1200, 20, NULL, ?, ?)")
    .run(article, twinId, at, at);
  const customer = await call('/customers', { first_name: 'Jeanne', last_name: 'Vélo', email: 'jeanne@example.test' });
  const sale = await call('/sales', { lines: [{ product_id: article, product_name: 'Pneu', quantity: 1, unit_ttc_cents: 1200, vat_rate: 20 }], payments: [{ method: 'cash', amount_cents: 1200 }], idempotency_key: randomUUID() });
  await call(`/sales/${sale.id as string}/customer`, { customer_id: customer.id }, 'PATCH');

  render(
    <QueryClientProvider client={new QueryClient()}>
      <SuccessInvoice saleId={sale.id as string} customer={{ customer_type: 'individual', email: 'jeanne@example.test' }} settlesBooking={false} />
    </QueryClientProvider>,
  );
  await userEvent.click(await screen.findByTestId('success-invoice'));
  const issued = await screen.findByTestId('success-invoice-issued');
  const rows = standin.db.prepare('SELECT establishment_id, number FROM invoices WHERE sale_id = ?').all(sale.id) as { establishment_id: string; number: string }[];
  expect(rows).toEqual([{ establishment_id: twinId, number: expect.stringMatching(/^ENT-FA-\d{4}-000001$/) }]);
  expect(issued.textContent).toBe(`Facture ${rows[0]!.number} émise.`);
  expect(standin.db.prepare('SELECT COUNT(*) AS n FROM invoices WHERE establishment_id = ?').get(standin.shop.establishmentId)).toEqual({ n: 0 });
});

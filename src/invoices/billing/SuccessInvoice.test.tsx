import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { serveFrom } from '../../testing/service-address.ts';
import { startStandin, type RunningStandin } from '../../../standin/src/testing/fixture.ts';

const { adopt } = await import('../../services/session.service.ts');
const { SuccessInvoice } = await import('./SuccessInvoice');

let standin: RunningStandin;
let request: (path: string, body?: unknown, method?: string) => Promise<Record<string, unknown>>;
let article = '';
beforeAll(async () => {
  standin = await startStandin();
  serveFrom(standin.url);
  const till = standin.addRegister('Comptoir');
  localStorage.setItem('tarvo.caisse.registerToken', till.token);
  adopt(standin.token(), 'fr');
  request = async (path, body, method = body === undefined ? 'GET' : 'POST') =>
    (await (await standin.request(path, { method, ...(body === undefined ? {} : { body: JSON.stringify(body) }), token: standin.token(), headers: { 'X-Register': till.token } })).json()) as Record<string, unknown>;
  await request('/sessions/open', { opening_float_cents: 0 });
  article = randomUUID();
  const at = new Date().toISOString();
  standin.db
    .prepare("INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, created_at, updated_at) VALUES (?, ?, 'consumable', 'Pneu', 1200, 20, NULL, ?, ?)")
    .run(article, standin.shop.establishmentId, at, at);
});
afterAll(() => standin.close());

const recordSale = () => request('/sales', { lines: [{ product_id: article, product_name: 'Pneu', quantity: 1, unit_ttc_cents: 1200, vat_rate: 20 }], payments: [{ method: 'cash', amount_cents: 1200 }], idempotency_key: randomUUID() });

/** A sale just recorded for a new customer with the given e-mail, and the customer as the ticket held it. */
async function recordedSale(email: string | null) {
  const customer = await request('/customers', { first_name: 'Jeanne', last_name: 'Vélo', ...(email ? { email } : {}) });
  const sale = await recordSale();
  await request(`/sales/${sale.id as string}/customer`, { customer_id: customer.id }, 'PATCH');
  return { saleId: sale.id as string, customer: { id: customer.id as string, name: 'Jeanne Vélo', customer_type: 'individual' as const, email } };
}

const show = (saleId: string, customer: { email: string | null } | null) =>
  render(
    <QueryClientProvider client={new QueryClient()}>
      <SuccessInvoice saleId={saleId} customer={customer} settlesBooking={false} />
    </QueryClientProvider>,
  );

const invoicesOf = (saleId: string) => standin.db.prepare('SELECT number, customer_snapshot FROM invoices WHERE sale_id = ?').all(saleId) as { number: string; customer_snapshot: string }[];

describe('the invoice on the success screen', () => {
  it('is issued by key F when the shop does not invoice on its own', async () => {
    await request(`/establishments/${standin.shop.establishmentId}/invoicing-settings`, { auto_invoice: false }, 'PUT');
    const { saleId, customer } = await recordedSale('jeanne@example.test');
    show(saleId, customer);
    await screen.findByTestId('success-invoice');
    expect(screen.queryByTestId('success-invoice-skip')).toBeNull();
    await userEvent.keyboard('f');
    const issued = await screen.findByTestId('success-invoice-issued');
    expect(issued.textContent).toBe(`Facture ${invoicesOf(saleId)[0]!.number} émise.`);
  });

  it('is issued on its own for a customer with an e-mail once the shop asks for it, and not for one without', async () => {
    await request(`/establishments/${standin.shop.establishmentId}/invoicing-settings`, { auto_invoice: true }, 'PUT');
    const mailed = await recordedSale('paul@example.test');
    const first = show(mailed.saleId, mailed.customer);
    await screen.findByTestId('success-invoice-issued');
    expect(invoicesOf(mailed.saleId)).toHaveLength(1);
    first.unmount();

    const unmailed = await recordedSale(null);
    show(unmailed.saleId, unmailed.customer);
    expect((await screen.findByTestId('success-invoice-skip')).textContent).toBe('Pas de facture automatique : le client n’a pas d’adresse e-mail.');
    expect(invoicesOf(unmailed.saleId)).toHaveLength(0);
  });

  it('links a sale recorded without a customer to the one picked, then issues its invoice for that customer, and never on its own', async () => {
    await request(`/establishments/${standin.shop.establishmentId}/invoicing-settings`, { auto_invoice: true }, 'PUT');
    const customer = await request('/customers', { first_name: 'Marc', last_name: 'Rayon', email: 'marc@example.test' });
    const sale = await recordSale();
    const saleId = sale.id as string;
    show(saleId, null);
    expect(screen.queryByTestId('success-invoice')).toBeNull();
    await userEvent.click(await screen.findByTestId('success-invoice-attach'));
    await userEvent.type(await screen.findByTestId('customer-picker-search'), 'Rayon');
    await userEvent.click(await screen.findByTestId(`customer-pick-${customer.id as string}`));
    await screen.findByTestId('success-invoice');
    expect((await request(`/sales/${saleId}`)).customer_id).toBe(customer.id);
    // The shop invoices on its own only a sale recorded for a customer: this one waits for the cashier.
    expect(invoicesOf(saleId)).toHaveLength(0);

    await userEvent.click(screen.getByTestId('success-invoice'));
    await screen.findByTestId('success-invoice-issued');
    const [invoice] = invoicesOf(saleId);
    expect(JSON.parse(invoice!.customer_snapshot)).toMatchObject({ email: 'marc@example.test', full_name: 'Marc Rayon' });
  });
});

import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterAll, beforeEach, describe, expect, test } from 'vitest';
import { testQueryClient } from '../../testing/query-client.ts';
import { startReceiptShop } from '../../../standin/src/documents/receipts/receipt-shop.ts';
import { serveFrom } from '../../testing/service-address.ts';

// The customer picker and form against a real stand-in on loopback: the till's ticket, a recorded sale.
const shop = await startReceiptShop();
const { standin } = shop;
const cashier = standin.addUser('operator', { can_sell: true, can_view_catalogue: true, can_view_customers: true, can_edit_customers: true });
serveFrom(standin.url);
const cashierToken = standin.token({ sub: cashier });
sessionStorage.setItem('jwt', cashierToken);
localStorage.setItem('tarvo.caisse.registerToken', shop.registerToken);

await import('../../i18n');
const { TicketCustomerSlot } = await import('./TicketCustomerSlot');
const { SaleCustomerLink } = await import('./SaleCustomerLink');
const { CustomerFormDrawer } = await import('../form/CustomerFormDrawer');
const { adopt } = await import('../../services/session.service.ts');
const { tillTicket } = await import('../../till/ticket/till-ticket.ts');
const { useTillTicket } = await import('../../till/ticket/till-ticket.ts');
afterAll(() => standin.close());

async function addCustomer(body: Record<string, unknown>): Promise<{ id: string }> {
  const response = await standin.request('/customers', { method: 'POST', token: standin.token(), body: JSON.stringify(body) });
  expect(response.status).toBe(201);
  return (await response.json()) as { id: string };
}
const stored = async (id: string) => (await (await standin.request(`/customers/${id}`, { token: standin.token() })).json()) as Record<string, unknown>;

const radhaus = await addCustomer({ customer_type: 'company', company_name: 'Radhaus GmbH', vat_number: 'DE136695976', email: 'kasse@radhaus.example', billing_address: { city: 'Köln', country_code: 'de' } });

beforeEach(() => {
  adopt(cashierToken, 'fr');
  tillTicket.reset();
});

function withClient(node: React.ReactNode) {
  return render(<QueryClientProvider client={testQueryClient()}>{node}</QueryClientProvider>);
}

function TicketSlot() {
  return <TicketCustomerSlot ticket={useTillTicket().ticket} />;
}

const type = (testId: string, value: string) => fireEvent.change(screen.getByTestId(testId), { target: { value } });

describe('the till ticket’s customer', () => {
  test('is found by search and put on the ticket with what the VAT treatment reads', async () => {
    withClient(<TicketSlot />);
    fireEvent.click(await screen.findByTestId('ticket-customer-pick'));
    await screen.findByTestId('customer-picker-search');
    type('customer-picker-search', 'radhaus');
    fireEvent.click(await screen.findByTestId(`customer-pick-${radhaus.id}`));
    expect(tillTicket.getState().ticket.customer).toEqual(
      expect.objectContaining({ id: radhaus.id, name: 'Radhaus GmbH', customer_type: 'company', vat_number: 'DE136695976', billing_country: 'DE', email: 'kasse@radhaus.example' }),
    );
    expect(within(screen.getByTestId('ticket-customer')).getByText('Radhaus GmbH')).toBeTruthy();
    fireEvent.click(screen.getByTestId('ticket-customer-remove'));
    expect(tillTicket.getState().ticket.customer).toBeNull();
  });

  test('is created from the search text and put on the ticket', async () => {
    withClient(<TicketSlot />);
    fireEvent.click(await screen.findByTestId('ticket-customer-pick'));
    await screen.findByTestId('customer-picker-search');
    type('customer-picker-search', 'Camille  Martin');
    fireEvent.click(screen.getByTestId('customer-picker-create-individual'));
    expect((screen.getByTestId('customer-first_name') as HTMLInputElement).value).toBe('Camille');
    expect((screen.getByTestId('customer-last_name') as HTMLInputElement).value).toBe('Martin');
    fireEvent.click(screen.getByTestId('customer-form-save'));
    await waitFor(() => expect(tillTicket.getState().ticket.customer?.name).toBe('Camille Martin'));
    const created = await stored(tillTicket.getState().ticket.customer!.id);
    expect(created).toMatchObject({ customer_type: 'individual', full_name: 'Camille Martin' });
    // Nobody was asked: no answer is recorded.
    expect(created).not.toHaveProperty('email_consent');
  });
});

test('a recorded sale is linked to the customer picked among the recent ones', async () => {
  const sale = await shop.recordSale();
  const state = { saleId: sale.id, entry: null, sale: undefined, refunds: [], corrections: [], openForm() {}, closeForm() {}, closeDrawer() {} };
  withClient(<SaleCustomerLink state={state} linked={false} />);
  fireEvent.click(await screen.findByTestId('sale-customer-link'));
  fireEvent.click(await screen.findByTestId(`customer-pick-${radhaus.id}`));
  await waitFor(async () => {
    const answer = (await (await standin.request(`/sales/${sale.id}`, { token: standin.token() })).json()) as { customer_id: string | null };
    expect(answer.customer_id).toBe(radhaus.id);
  });
});

describe('the customer form', () => {
  test('an individual turned company keeps the names, drops the birth date, and an unticked stored consent is a refusal', async () => {
    const julie = await addCustomer({ customer_type: 'individual', first_name: 'Julie', last_name: 'Bernard', birth_date: '1990-04-02', email_consent: true, phone: '06 11 22 33 44' });
    withClient(<CustomerFormDrawer customerId={julie.id} onClose={() => {}} />);
    await screen.findByTestId('customer-first_name');
    fireEvent.click(screen.getByTestId('customer-type-company'));
    type('customer-company_name', 'Bernard Cycles');
    type('customer-phone', ' ');
    fireEvent.click(screen.getByTestId('customer-email-consent'));
    fireEvent.click(screen.getByTestId('customer-form-save'));
    await waitFor(async () => expect((await stored(julie.id)).customer_type).toBe('company'));
    expect(await stored(julie.id)).toMatchObject({ company_name: 'Bernard Cycles', first_name: 'Julie', last_name: 'Bernard', birth_date: null, phone: null, email_consent: false });
  });

  test.each([
    ['an e-mail another customer holds', { email: 'KASSE@radhaus.example' }, 'Un client avec cet e-mail existe déjà.'],
    // The input stops at 40 characters; the service is the one to refuse a longer tag.
    ['a refusal the form does not know', { 'tag-input': 't'.repeat(41) }, 'Erreur lors de l’enregistrement, veuillez réessayer.'],
  ])('shows its refusal: %s', async (_, fields, text) => {
    withClient(<CustomerFormDrawer onClose={() => {}} />);
    type('customer-first_name', 'Paul');
    type('customer-last_name', 'Roue');
    for (const [field, value] of Object.entries(fields)) type(`customer-${field}`, value);
    if ('tag-input' in fields) fireEvent.click(screen.getByText('Ajouter'));
    fireEvent.click(screen.getByTestId('customer-form-save'));
    expect((await screen.findByTestId('customer-form-error')).textContent).toBe(text);
  });

  test('saving waits for the required fields of the type and a well-formed e-mail', async () => {
    withClient(<CustomerFormDrawer onClose={() => {}} />);
    const save = screen.getByTestId('customer-form-save');
    expect(save.hasAttribute('disabled')).toBe(true);
    type('customer-first_name', 'Paul');
    type('customer-last_name', 'Roue');
    expect(save.hasAttribute('disabled')).toBe(false);
    type('customer-email', 'paul@');
    expect(save.hasAttribute('disabled')).toBe(true);
    fireEvent.click(screen.getByTestId('customer-type-company'));
    type('customer-email', '');
    expect(save.hasAttribute('disabled')).toBe(true);
    type('customer-company_name', 'Roue Libre');
    expect(save.hasAttribute('disabled')).toBe(false);
  });
});

import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterAll, beforeAll, describe, expect, it, test } from 'vitest';
import { serveFrom } from '../../testing/service-address.ts';
import { seedInvoiceDemo } from '../../../standin/src/invoices/demo-seed.ts';
import { startStandin, type RunningStandin } from '../../../standin/src/testing/fixture.ts';

const { adopt } = await import('../../services/session.service.ts');
const { BookingPaymentInvoice } = await import('./BookingPaymentInvoice');

let standin: RunningStandin;
let seeded: ReturnType<typeof seedInvoiceDemo>;
beforeAll(async () => {
  standin = await startStandin();
  serveFrom(standin.url);
  adopt(standin.token(), 'fr');
  for (const customer of [{ first_name: 'Jeanne', email: 'jeanne@example.test' }, { customer_type: 'company', company_name: 'Atelier Roue SARL' }]) {
    const made = await standin.request('/customers', { method: 'POST', token: standin.token(), body: JSON.stringify(customer) });
    expect(made.status).toBe(201);
  }
  seeded = seedInvoiceDemo(standin.db, standin.shop.establishmentId, new Date().toISOString());
});
afterAll(() => standin.close());

const show = (index: number) => {
  const { container } = render(
    <QueryClientProvider client={new QueryClient()}>
      <BookingPaymentInvoice entryId={seeded.entryIds[index]!} />
    </QueryClientProvider>,
  );
  return within(container).findByTestId('booking-invoice');
};
const invoiceCount = () => (standin.db.prepare('SELECT COUNT(*) AS n FROM invoices WHERE booking_entry_id IS NOT NULL').get() as { n: number }).n;

describe('the invoice block of a booking payment', () => {
  // The seeded payments in order: a person's, a company's, then one blocked for each reason.
  test.for([
    { index: 2, text: 'La réservation n’a pas de client : elle ne peut pas être facturée.' },
    { index: 3, text: 'La plateforme de location a déjà facturé ce paiement.' },
    { index: 4, text: 'Ce paiement a été encaissé en caisse : facturez la vente correspondante.' },
    { index: 5, text: 'Ce paiement de réservation a été annulé.' },
    { index: 6, text: 'Ce paiement n’a pas de taux de TVA : il ne peut pas être facturé.' },
    { index: 7, text: 'Les montants de ce paiement ne concordent pas : il ne peut pas être facturé.' },
    { index: 8, text: 'Ce paiement de réservation ne peut pas être facturé.' },
  ])('payment $index shows why it cannot be invoiced, and offers no issue', async ({ index, text }) => {
    const block = await show(index);
    expect(await within(block).findByText(text)).toBeTruthy();
    expect(within(block).queryByTestId('booking-invoice-issue')).toBeNull();
  });

  it('issues a person’s payment invoice at once, and a company’s after its confirmation', async () => {
    const person = await show(0);
    await userEvent.click(await within(person).findByTestId('booking-invoice-issue'));
    expect(await within(person).findByTestId('sale-billing-number', {}, { timeout: 5_000 })).toBeTruthy();
    expect(screen.queryByTestId('booking-invoice-company-confirm')).toBeNull();

    const before = invoiceCount();
    const company = await show(1);
    await userEvent.click(await within(company).findByTestId('booking-invoice-issue'));
    const confirm = await screen.findByTestId('booking-invoice-company-confirm');
    expect(invoiceCount()).toBe(before);
    await userEvent.click(within(confirm).getByTestId('booking-invoice-company-accept'));
    expect(await within(company).findByTestId('sale-billing-number', {}, { timeout: 5_000 })).toBeTruthy();
  });
});

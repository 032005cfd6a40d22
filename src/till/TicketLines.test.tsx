import { countryProfileOf } from '@tarvo/caisse-core';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, expect, test } from 'vitest';
import '../i18n';
import { currentToasts, dismissToast } from '../components/toast/toast-store.ts';
import { sampleProduct } from '../catalogue/testing/sample-product.ts';
import { setMoneyContext } from '../money/money.ts';
import { IDLE_SUBMISSION } from './payment/sale-submission.ts';
import { tillSubmission } from './payment/submission-store.ts';
import { TicketLines } from './TicketLines';
import { addArticle } from './ticket/cart.ts';
import { priceTicketState } from './ticket/ticket-lines.ts';
import { BLANK_TICKET } from './ticket/ticket-state.ts';
import { tillTicket } from './ticket/till-ticket.ts';

afterEach(() => {
  tillSubmission.set(IDLE_SUBMISSION);
  for (const toast of currentToasts()) dismissToast(toast.id);
});

test.each([
  ['idle', null, 2, null],
  ['idle', 1, 1, 'Plus de stock pour Pneu : la quantité reste la même.'],
  ['outcome_unknown', null, 1, 'Un encaissement est en cours : le ticket ne peut pas changer.'],
  ['recording', null, 1, 'Un encaissement est en cours : le ticket ne peut pas changer.'],
] as const)('a line steps up only while no recording holds the ticket and the shelf allows it (%s, stock %s), saying why it did not', async (status, stock, quantity, notice) => {
  setMoneyContext({ currency: 'EUR', locale: 'fr-FR', legal_country_code: 'FR' });
  const added = addArticle(BLANK_TICKET, sampleProduct({ name: 'Pneu', stock_qty: stock }), null);
  if (!added.ok) throw new Error('refused');
  tillTicket.replaceTicket(added.ticket);
  tillSubmission.set({ ...IDLE_SUBMISSION, status });
  const ticket = tillTicket.getState().ticket;
  const priced = priceTicketState(ticket, { currency: 'EUR', policy: { kind: 'none' }, applyRules: (lines) => lines.map((line) => ({ ...line, rulePrice: null, nudge: null })) });
  render(
    <QueryClientProvider client={new QueryClient()}>
      <TicketLines priced={priced} ticket={ticket} profile={countryProfileOf('FR')} onEdit={() => {}} />
    </QueryClientProvider>,
  );
  await userEvent.click(screen.getByRole('button', { name: 'Ajouter un' }));
  expect(tillTicket.getState().ticket.cart[0]!.quantity).toBe(quantity);
  expect(currentToasts().filter((toast) => toast.testId === 'ticket-refusal').map((toast) => toast.message)).toEqual(notice ? [notice] : []);
});

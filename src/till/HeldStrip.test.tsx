import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { expect, test } from 'vitest';
import '../i18n';
import { sampleProduct } from '../catalogue/testing/sample-product.ts';
import { setMoneyContext } from '../money/money.ts';
import { HeldStrip } from './HeldStrip';
import { addArticle } from './ticket/cart.ts';
import { BLANK_TICKET } from './ticket/ticket-state.ts';
import { tillTicket } from './ticket/till-ticket.ts';

test('chips name each held ticket; a seventh hold is refused with the limit in the text', async () => {
  setMoneyContext({ currency: 'EUR', locale: 'fr-FR', legal_country_code: 'FR' });
  const session = { state: 'open', sessionId: 's-1' } as const;
  tillTicket.syncSession(session);
  const names = ['Pneu', 'Selle', 'Chaîne', 'Patins', 'Guidon', 'Pédales', 'Cadenas'];
  for (const name of names) {
    const added = addArticle(BLANK_TICKET, sampleProduct({ name, price_cents: 1_250, stock_qty: null }), null);
    if (!added.ok) throw new Error('refused');
    tillTicket.replaceTicket(added.ticket);
    if (name !== 'Cadenas') expect(tillTicket.hold(1_250).ok).toBe(true);
  }
  render(<HeldStrip ticket={tillTicket.getState().ticket} totalCents={1_250} session={session} />);
  const chips = screen.getAllByTestId('held-chip');
  expect(chips.map((chip) => chip.textContent)).toEqual(names.slice(0, 6).map((name) => `${name} · 12,50\u202f€×`));
  expect(chips[0]!.querySelector('button')!.getAttribute('aria-label')).toMatch(/^Reprendre le ticket Pneu, 12,50\u202f€, mis en attente à \d\d:\d\d$/);

  await userEvent.click(screen.getByTestId('hold-ticket'));
  expect(screen.getByTestId('held-refusal').textContent).toBe('Le maximum de 6 tickets en attente est atteint : reprenez ou supprimez-en un d’abord.');
  expect(tillTicket.getState().ticket.cart[0]!.product.name).toBe('Cadenas');
});

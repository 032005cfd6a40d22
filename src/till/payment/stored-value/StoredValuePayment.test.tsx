import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import type { ProductRecord } from '@tarvo/caisse-core';
import { beforeEach, expect, test } from 'vitest';
import { openDrawer, serveStandinAtRegister } from '../../../testing/standin-for-file.ts';
import { issueStoredValue } from '../../../../standin/src/storedValue/stored-values.ts';

// Paying with gift cards on the till screen against a real stand-in on loopback.
const { standin, till } = await serveStandinAtRegister();
const cashier = standin.addUser('operator', { can_sell: true });
const cashierToken = standin.token({ sub: cashier });
sessionStorage.setItem('jwt', cashierToken);

await import('../../../i18n');
const { renderScreen } = await import('../../../testing/render-screen.tsx');
const { TillScreen } = await import('../../TillScreen');
const { adopt } = await import('../../../services/session.service.ts');
const { tillTicket } = await import('../../ticket/till-ticket.ts');
const { addArticle } = await import('../../ticket/cart.ts');
const { setMoneyContext } = await import('../../../money');
setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });

await openDrawer(standin, till, 0);
const created = await standin.request('/products', { method: 'POST', token: standin.token(), body: JSON.stringify({ type: 'consumable', name: 'Pneu route', price_cents: 8_000, vat_rate: 20, stock_qty: 20 }) });
const tyre = (await created.json()) as ProductRecord;

const issue = (amountCents: number, fields: { kind?: 'gift_card' | 'credit_note'; state?: 'active' | 'inactive' } = {}) =>
  issueStoredValue(standin.db, standin.signingKey, {
    establishmentId: standin.shop.establishmentId,
    kind: fields.kind ?? 'gift_card',
    amountCents,
    state: fields.state ?? 'active',
    issuedAt: new Date().toISOString(),
    expiresOn: '2099-01-01',
  });
const balanceOf = (id: string) => (standin.db.prepare('SELECT balance_cents FROM stored_values WHERE id = ?').get(id) as { balance_cents: number }).balance_cents;

beforeEach(() => {
  adopt(cashierToken, 'fr');
  tillTicket.reset();
});

async function openPayment() {
  const added = addArticle(tillTicket.getState().ticket, tyre, null);
  if (!added.ok) throw new Error('refused');
  act(() => tillTicket.replaceTicket(added.ticket));
  renderScreen(<TillScreen />);
  await waitFor(() => expect(screen.getByTestId('pay').hasAttribute('disabled')).toBe(false));
  fireEvent.click(screen.getByTestId('pay'));
  await screen.findByTestId('payment-panel');
}

const type = (testId: string, value: string) => fireEvent.change(screen.getByTestId(testId), { target: { value } });
const amountField = () => screen.getByTestId('stored-value-amount') as HTMLInputElement;
const addDisabled = () => (screen.getByTestId('stored-value-add') as HTMLButtonElement).disabled;

test('two lines on one card never pass its balance: the second is prefilled with what remains, and the sale debits the card', async () => {
  const card = issue(5_000);
  await openPayment();

  fireEvent.click(screen.getByTestId('tender-gift_card'));
  // Typed loosely: looked up once complete, under its normalised form.
  type('stored-value-code', `${card.code.slice(0, 7).toLowerCase()} ${card.code.slice(7)}`);
  await waitFor(() => expect(amountField().value).toBe('50,00\u202f€'));
  type('stored-value-amount', '30');
  fireEvent.click(screen.getByTestId('stored-value-add'));

  fireEvent.click(screen.getByTestId('tender-gift_card'));
  type('stored-value-code', card.code);
  await waitFor(() => expect(amountField().value).toBe('20,00\u202f€'));
  type('stored-value-amount', '20,01');
  expect(screen.getByTestId('stored-value-amount-error').textContent).toBe('Le montant dépasse le solde disponible (20,00\u202f€).');
  expect(addDisabled()).toBe(true);
  fireEvent.click(screen.getByTestId('stored-value-use-all'));
  fireEvent.click(screen.getByTestId('stored-value-add'));

  fireEvent.click(screen.getByTestId('tender-gift_card'));
  type('stored-value-code', card.code);
  await waitFor(() => expect(screen.getByTestId('stored-value-status').textContent).toBe('Tout le solde est déjà utilisé sur ce ticket.'));
  fireEvent.click(screen.getByTestId('stored-value-cancel'));

  fireEvent.click(screen.getByTestId('tender-cash'));
  await waitFor(() => expect(screen.getByTestId('payment-remaining').textContent).toMatch(/^0,00/));
  fireEvent.click(screen.getByTestId('record-sale'));
  await screen.findByTestId('sale-success');
  expect(balanceOf(card.id)).toBe(0);
});

test.each([
  ['an unknown code', () => 'CC-ZZZZZZZZZZZZ', 'gift_card', 'Code inconnu : vérifiez-le.'],
  ['a card not yet activated', () => issue(2_000, { state: 'inactive' }).code, 'gift_card', 'Cette carte n’a pas encore été activée.'],
  ['a gift card under the credit-note tender', () => issue(2_000).code, 'credit_note', 'Ce code ne correspond pas au moyen de paiement choisi.'],
])('refuses %s', async (_case, codeOf, tender, text) => {
  await openPayment();
  fireEvent.click(screen.getByTestId(`tender-${tender}`));
  type('stored-value-code', codeOf());
  await waitFor(() => expect(screen.getByTestId('stored-value-status').textContent).toBe(text));
  expect(addDisabled()).toBe(true);
});

test('an amount of 0 or above what remains due is refused', async () => {
  await openPayment();
  fireEvent.click(screen.getByTestId('tender-credit_note'));
  type('stored-value-code', issue(20_000, { kind: 'credit_note' }).code);
  await waitFor(() => expect(amountField().value).toBe('80,00\u202f€'));
  type('stored-value-amount', '80,01');
  expect(screen.getByTestId('stored-value-amount-error').textContent).toBe('Le montant dépasse le reste à payer (80,00\u202f€).');
  type('stored-value-amount', '0');
  expect(screen.getByTestId('stored-value-amount-error').textContent).toBe('Saisissez un montant supérieur à 0.');
  expect(addDisabled()).toBe(true);
});

test('a code scanned while the payment is open opens its own tender, chosen by its prefix, already looked up', async () => {
  const note = issue(1_500, { kind: 'credit_note' });
  await openPayment();
  act(() => {
    for (const key of [...note.code, 'Enter']) document.body.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
  });
  expect(await screen.findByText('Payer avec un avoir')).toBeTruthy();
  await waitFor(() => expect(amountField().value).toBe('15,00\u202f€'));
});

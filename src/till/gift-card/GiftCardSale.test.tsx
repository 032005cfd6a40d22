import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { beforeEach, expect, test } from 'vitest';
import { openDrawer, serveStandinAtRegister } from '../../testing/standin-for-file.ts';
import { issueStoredValue, storedValueByCode } from '../../../standin/src/storedValue/stored-values.ts';
import { anonymised } from '../../../standin/src/customers/anonymize.ts';
import { CUSTOMER_FAMILY } from '../../../standin/src/customers/customers.ts';
import { findRecord, insertRecord, rewriteRecord } from '../../../standin/src/resources/resource.ts';

// Selling a gift card on the till screen against a real stand-in on loopback.
const { standin, till } = await serveStandinAtRegister();
const cashier = standin.addUser('operator', { can_sell: true, can_view_catalogue: true, can_view_customers: true });
const cashierToken = standin.token({ sub: cashier });
sessionStorage.setItem('jwt', cashierToken);

await import('../../i18n');
const { renderScreen } = await import('../../testing/render-screen.tsx');
const { TillScreen } = await import('../TillScreen');
const { adopt } = await import('../../services/session.service.ts');
const { tillTicket } = await import('../ticket/till-ticket.ts');
const { setMoneyContext } = await import('../../money');
setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });

await openDrawer(standin, till, 0);

beforeEach(() => {
  adopt(cashierToken, 'fr');
  tillTicket.reset();
});

const type = (testId: string, value: string) => fireEvent.change(screen.getByTestId(testId), { target: { value } });

const showTill = () =>
  renderScreen(<TillScreen />);

const sellCard = (fill: () => void) => sellCardAsync(async () => fill());

async function sellCardAsync(fill: () => Promise<void>) {
  const shown = showTill();
  fireEvent.click(await screen.findByTestId('gift-card-tile'));
  await fill();
  fireEvent.click(screen.getByTestId('gift-card-add'));
  await waitFor(() => expect(screen.getByTestId('pay').hasAttribute('disabled')).toBe(false));
  fireEvent.click(screen.getByTestId('pay'));
  await screen.findByTestId('payment-panel');
  return shown;
}

test('a 50 € card is refused payment by stored value, paid in cash, and handed over with its code', async () => {
  const spendable = issueStoredValue(standin.db, standin.signingKey, {
    establishmentId: standin.shop.establishmentId, kind: 'credit_note', amountCents: 9_000, state: 'active', issuedAt: new Date().toISOString(), expiresOn: '2099-01-01',
  });
  await sellCard(() => fireEvent.click(screen.getByTestId('gift-card-quick-5000')));

  fireEvent.click(screen.getByTestId('tender-credit_note'));
  type('stored-value-code', spendable.code);
  await waitFor(() => expect(screen.getByTestId('stored-value-status').textContent).toBe('Une carte cadeau ne se paie ni avec une carte cadeau ni avec un avoir.'));
  expect((screen.getByTestId('stored-value-add') as HTMLButtonElement).disabled).toBe(true);
  fireEvent.click(screen.getByTestId('stored-value-cancel'));

  fireEvent.click(screen.getByTestId('tender-cash'));
  await waitFor(() => expect(screen.getByTestId('payment-remaining').textContent).toMatch(/^0,00/));
  fireEvent.click(screen.getByTestId('record-sale'));
  const shown = (await screen.findByTestId('issued-gift-card-code')).textContent!;
  expect(shown).toMatch(/^CC-[2-9A-HJ-NP-Z]{4}-[2-9A-HJ-NP-Z]{4}-[2-9A-HJ-NP-Z]{4}$/);
  expect(storedValueByCode(standin.db, standin.shop.establishmentId, shown)).toMatchObject({ state: 'active', balance_cents: 5_000, initial_amount_cents: 5_000 });
  for (const action of ['gift-card-copy', 'gift-card-print', 'gift-card-email', 'gift-card-pdf']) expect(screen.getByTestId(action)).toBeTruthy();
});

test('the tile refuses a card of nothing or beyond its end day limits before it reaches the ticket', async () => {
  showTill();
  fireEvent.click(await screen.findByTestId('gift-card-tile'));
  type('gift-card-amount', '0');
  expect(screen.getByTestId('gift-card-amount-error').textContent).toBe('Indiquez le montant de la carte.');
  type('gift-card-amount', '20');
  type('gift-card-expires', '2000-01-01');
  expect(screen.getByTestId('gift-card-expires-error').textContent).toBe('Cette date de fin est déjà passée.');
  expect((screen.getByTestId('gift-card-add') as HTMLButtonElement).disabled).toBe(true);
});

test('a card on the ticket whose end day has passed is flagged and keeps the ticket from being paid', async () => {
  const { addGiftCard } = await import('./gift-card-rules.ts');
  const { giftCardArticleId } = await import('../../../standin/src/storedValue/sale-gift-cards.ts');
  const { readProduct } = await import('../../../standin/src/catalogue/products/store.ts');
  const article = readProduct(standin.db, standin.shop.establishmentId, giftCardArticleId(standin.db, standin.shop.establishmentId)!);
  // A card put on a ticket held since before its end day.
  const added = addGiftCard(tillTicket.getState().ticket, article, { amountCents: 2_000, expiresOn: '2020-01-01' }, { physicalCode: null, customerId: null, key: 'old-card' });
  if (!added.ok) throw new Error(added.reason);
  act(() => tillTicket.replaceTicket(added.ticket));
  showTill();
  await waitFor(() => expect(screen.getByTestId('pay-blocked').textContent).toBe('Une carte cadeau du ticket est refusée (expirée ou plus vendue ici) : corrigez-la ou retirez la ligne.'));
  expect(screen.getByText('Carte expirée')).toBeTruthy();
  expect(screen.getByTestId('pay').hasAttribute('disabled')).toBe(true);
});

test('a card reserved to a customer picked on the tile is sold to them; once they are anonymised, the service refuses the reservation', async () => {
  const shop = standin.shop.establishmentId;
  const lina = insertRecord(standin.db, CUSTOMER_FAMILY, shop, { customer_type: 'individual', first_name: 'Lina', last_name: 'Réservée', status: 'active' }, new Date().toISOString());
  const reserveToLina = async () => {
    fireEvent.click(screen.getByTestId('gift-card-quick-2000'));
    fireEvent.click(screen.getByTestId('gift-card-customer-pick'));
    fireEvent.change(await screen.findByTestId('customer-picker-search'), { target: { value: 'Lina' } });
    fireEvent.click(await screen.findByTestId(`customer-pick-${lina}`));
    await waitFor(() => expect(screen.getByTestId('gift-card-customer').textContent).toBe('Lina Réservée'));
  };
  const { unmount } = await sellCardAsync(reserveToLina);
  expect(screen.getByTestId('ticket-line-reserved-to').textContent).toBe('Au nom de Lina Réservée');
  fireEvent.click(screen.getByTestId('tender-cash'));
  fireEvent.click(screen.getByTestId('record-sale'));
  const shown = (await screen.findByTestId('issued-gift-card-code')).textContent!;
  expect(storedValueByCode(standin.db, shop, shown)).toMatchObject({ customer_id: lina, balance_cents: 2_000 });
  await waitFor(() => expect(screen.getByTestId('issued-gift-card-reserved-to').textContent).toBe('Au nom de Lina Réservée'));
  unmount();

  // The customer erased between picking and paying: the service no longer knows whom the card is for, and the ticket is not paid.
  tillTicket.reset();
  showTill();
  fireEvent.click(await screen.findByTestId('gift-card-tile'));
  await reserveToLina();
  const row = findRecord(standin.db, CUSTOMER_FAMILY, shop, lina)!;
  rewriteRecord(standin.db, row, anonymised(JSON.parse(row.data)), new Date().toISOString());
  fireEvent.click(screen.getByTestId('gift-card-add'));
  await waitFor(() => expect(screen.getByTestId('pay').hasAttribute('disabled')).toBe(false));
  fireEvent.click(screen.getByTestId('pay'));
  await waitFor(() => expect(screen.getByTestId('payment-notice').textContent).toBe('Le client de cette carte cadeau est introuvable.'));
  expect(screen.queryByTestId('payment-panel')).toBeNull();
});

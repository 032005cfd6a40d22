import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, expect, test } from 'vitest';
import { serveStandinForFile } from '../testing/standin-for-file.ts';
import { issueStoredValue } from '../../standin/src/storedValue/stored-values.ts';
import { measureListBodyAs } from '../testing/list-rows.ts';

// The stored-values screen against a real stand-in on loopback: its filters, its address and its views.
const standin = await serveStandinForFile();
// The list measures its body and draws its rows through a virtual scroller, which the test
// document cannot lay out: its body reads as a screen's width, and every row is drawn.
measureListBodyAs({ width: 1000, height: 700 });
const ownerToken = standin.token();
sessionStorage.setItem('jwt', ownerToken);

await import('../i18n');
const { renderScreen } = await import('../testing/render-screen.tsx');
const { StoredValuesScreen } = await import('./StoredValuesScreen');
const { adopt } = await import('../services/session.service.ts');
const { formatFragment } = await import('../navigation/routes.ts');
const { setMoneyContext } = await import('../money');
setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });

async function post(path: string, body: unknown) {
  const reply = await standin.request(path, { method: 'POST', token: ownerToken, body: JSON.stringify(body) });
  expect(reply.status).toBeLessThan(300);
  return (await reply.json()) as { id: string };
}

const shop = standin.shop.establishmentId;
const issuedAt = new Date().toISOString();
const customer = await post('/customers', { first_name: 'Léa', last_name: 'Guidon' });
const reserved = issueStoredValue(standin.db, standin.signingKey, { establishmentId: shop, kind: 'gift_card', amountCents: 5000, state: 'active', issuedAt, expiresOn: '2099-01-01', customerId: customer.id });
issueStoredValue(standin.db, standin.signingKey, { establishmentId: shop, kind: 'credit_note', amountCents: 1200, state: 'active', issuedAt, expiresOn: null });
const batch = await post('/stored-value/batches', { label: 'Noël', quantity: 2, fixed_amount_cents: 2000 });

beforeEach(() => {
  adopt(ownerToken, 'fr');
  window.location.hash = '';
});

function showScreen(query: Record<string, string> = {}) {
  window.location.hash = formatFragment({ screen: 'avoirs' }, query);
  renderScreen(<StoredValuesScreen />);
}

const rowCount = () => screen.queryAllByTestId('stored-value-row').length;
const addressQuery = () => new URLSearchParams(window.location.hash.split('?')[1] ?? '');

async function pick(user: ReturnType<typeof userEvent.setup>, testId: string, label: string) {
  await user.click(screen.getByTestId(testId));
  await user.click(await screen.findByRole('option', { name: label }));
}

test('the customer and batch filters narrow the list, count among the active filters and go to the address', async () => {
  const user = userEvent.setup();
  showScreen();
  await waitFor(() => expect(rowCount()).toBe(4));
  // One shop for this user: there is nothing to choose among shops.
  expect(screen.queryByTestId('stored-values-shop')).toBeNull();

  await pick(user, 'stored-values-customer', 'Léa Guidon');
  await waitFor(() => expect(rowCount()).toBe(1));
  expect(screen.getByTestId('stored-value-row').textContent).toContain(reserved.code.slice(-4));
  expect(addressQuery().get('customer')).toBe(customer.id);
  expect(screen.getByTestId('stored-values-filter-count').textContent).toBe('Filtres actifs : 1');

  await pick(user, 'stored-values-customer', 'Tous les clients');
  await pick(user, 'stored-values-batch', 'Noël');
  await waitFor(() => expect(rowCount()).toBe(2));
  expect([addressQuery().get('batch'), addressQuery().get('customer')]).toEqual([batch.id, null]);
  expect(within(screen.getAllByTestId('stored-value-row')[0]!).getByText('À activer')).toBeTruthy();
});

test('opens on the filters its address names, and a view saved from them brings them back', async () => {
  const user = userEvent.setup();
  showScreen({ kind: 'gift_card', batch: batch.id });
  await waitFor(() => expect(rowCount()).toBe(2));
  expect(screen.getByTestId('stored-values-kind-gift_card').getAttribute('aria-checked')).toBe('true');
  // No system view holds a batch: the one selected shows as changed.
  expect(screen.getByTestId('view-dirty')).toBeTruthy();

  await user.click(screen.getByTestId('view-save-as'));
  await user.type(screen.getByTestId('view-name'), 'Lot de Noël{Enter}');
  const tab = await screen.findByRole('tab', { name: /Lot de Noël/ });

  await user.click(screen.getByTestId('view-tab-all'));
  await waitFor(() => expect(rowCount()).toBe(4));
  expect(addressQuery().get('batch')).toBeNull();

  await user.click(tab);
  await waitFor(() => expect(rowCount()).toBe(2));
  expect([addressQuery().get('batch'), addressQuery().get('kind')]).toEqual([batch.id, 'gift_card']);
  expect(screen.queryByTestId('view-dirty')).toBeNull();

  // A system view applies its own filter.
  await user.click(screen.getByTestId('view-tab-credit_notes'));
  await waitFor(() => expect(rowCount()).toBe(1));
  expect(screen.getByTestId('stored-values-kind-credit_note').getAttribute('aria-checked')).toBe('true');
});

import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, expect, test, vi } from 'vitest';
import { insertRecord } from '../../standin/src/resources/resource.ts';
import { CUSTOMER_FAMILY } from '../../standin/src/customers/customers.ts';
import { serveStandinForFile } from '../testing/standin-for-file.ts';
import { measureListBodyAs } from '../testing/list-rows.ts';

// The customers screen against a real stand-in on loopback: the list's sort and export, and the sheet's erasure.
const standin = await serveStandinForFile();
const saved = vi.hoisted(() => [] as string[]);
vi.mock('../documents/document.service', async (original) => ({
  ...(await original<object>()),
  saveDocument: async (_blob: Blob, name: string) => {
    saved.push(name);
    return 'downloaded';
  },
  deliverDocument: async (_blob: Blob, name: string) => {
    saved.push(name);
    return { outcome: 'downloaded', fileName: name };
  },
}));
// The list measures its body and draws its rows through a virtual scroller, which the test document cannot lay out.
measureListBodyAs({ width: 1000, height: 700 });
const ownerToken = standin.token();
sessionStorage.setItem('jwt', ownerToken);

await import('../i18n');
const { renderScreen } = await import('../testing/render-screen.tsx');
const { CustomersScreen } = await import('./CustomersScreen');
const { adopt } = await import('../services/session.service.ts');
const { formatFragment } = await import('../navigation/routes.ts');
const { setMoneyContext } = await import('../money');
setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });

const shop = standin.shop.establishmentId;
const add = (data: object, at: string) => insertRecord(standin.db, CUSTOMER_FAMILY, shop, data, at);
add({ customer_type: 'individual', first_name: 'Anna', last_name: 'Zed', email: 'anna@example.com', email_consent: true }, '2026-01-01T10:00:00.000Z');
add({ customer_type: 'individual', first_name: 'Bob', last_name: 'Ames', email_consent: false }, '2026-03-01T10:00:00.000Z');
const company = add({ customer_type: 'company', company_name: 'Rhône Express', email: 'compta@rhone.example', vat_number: 'FR12345678901', note: 'Livrer le matin' }, '2026-02-01T10:00:00.000Z');

const fetches: string[] = [];
const realFetch = globalThis.fetch;
vi.stubGlobal('fetch', (input: RequestInfo | URL, init?: RequestInit) => {
  fetches.push(String(input instanceof Request ? input.url : input));
  return realFetch(input, init);
});

beforeEach(() => {
  adopt(ownerToken, 'fr');
  localStorage.clear();
  window.location.hash = '';
  fetches.length = 0;
  saved.length = 0;
});

function showScreen(route: Parameters<typeof formatFragment>[0] = { screen: 'clients' }) {
  window.location.hash = formatFragment(route, {});
  renderScreen(<CustomersScreen />, { recordPanels: true });
}

const names = () => screen.queryAllByTestId('customer-row').map((row) => row.textContent ?? '');
const addressQuery = () => new URLSearchParams(window.location.hash.split('?')[1] ?? '');

test.each([
  ['activity descending, restored', '{"key":"activity","direction":"desc"}', ['Ames', 'Rhône', 'Zed'], { sort: 'activity', dir: 'desc' }],
  ['an unknown key, the default', '{"key":"phone","direction":"desc"}', ['Ames', 'Rhône', 'Zed'], { sort: null, dir: null }],
])('the stored sort: %s', async (_case, stored, order, query) => {
  localStorage.setItem('tableSort.customers', stored);
  showScreen();
  await waitFor(() => expect(names()).toHaveLength(3));
  order.forEach((name, index) => expect(names()[index]).toContain(name));
  expect({ sort: addressQuery().get('sort'), dir: addressQuery().get('dir') }).toEqual(query);
});

test('the list offers a new customer beside its filters, which opens the creating form over it', async () => {
  showScreen();
  await waitFor(() => expect(names()).toHaveLength(3));
  (await screen.findByTestId('customers-create')).click();
  await screen.findByTestId('customer-form');
  expect(window.location.hash).toBe('#/customers/new');
  expect(names()).toHaveLength(3);
});

test('exporting with no filter and the consent option asks only consenting_only=true, then closes', async () => {
  const user = userEvent.setup();
  showScreen();
  await waitFor(() => expect(names()).toHaveLength(3));
  await user.click(screen.getByTestId('customers-export'));
  expect(screen.getByTestId('customers-export-dialog').textContent).toContain('Tous les clients.');
  await user.click(screen.getByTestId('customers-export-consenting'));
  await user.click(screen.getByTestId('customers-export-confirm'));
  await waitFor(() => expect(screen.queryByTestId('customers-export-dialog')).toBeNull());
  const asked = fetches.filter((url) => url.includes('/customers/export')).map((url) => new URL(url).search);
  expect(asked).toEqual(['?consenting_only=true']);
  expect(saved).toEqual(['clients.csv']);
});

test('an export that finds no one is refused as empty and the dialog stays open', async () => {
  const user = userEvent.setup();
  showScreen();
  await waitFor(() => expect(names()).toHaveLength(3));
  await user.type(screen.getByTestId('customers-search'), 'Ames');
  await waitFor(() => expect(names()).toHaveLength(1));
  await user.click(screen.getByTestId('customers-export'));
  expect(screen.getByTestId('customers-export-scope').textContent).toContain('Recherche : Ames');
  await user.click(screen.getByTestId('customers-export-consenting'));
  await user.click(screen.getByTestId('customers-export-confirm'));
  expect((await screen.findByTestId('customers-export-failed')).textContent).toBe('Aucun client à exporter.');
  expect(saved).toEqual([]);
});

test.each([
  ['a segment keeps its customers', true, ['Rhône', 'Zed']],
  ['a segment that no longer exists is dropped', false, ['Ames', 'Rhône', 'Zed']],
])('the route names a segment: %s', async (_case, exists, expected) => {
  const segmentId = crypto.randomUUID();
  if (exists) {
    standin.db
      .prepare("INSERT INTO customer_segments (id, establishment_id, name, definition, created_at, updated_at) VALUES (?, ?, 'Avec e-mail', ?, '2026-12-01', '2026-12-01')")
      .run(segmentId, shop, JSON.stringify({ match: 'all', items: [{ kind: 'condition', field: 'has_email', operator: 'is_true' }] }));
  }
  showScreen({ screen: 'clients', view: 'liste', segmentId });
  await waitFor(() => expect(names().map((name) => expected.find((part) => name.includes(part)))).toEqual(expected));
  await waitFor(() => expect(screen.getByTestId('customers-segment').textContent).toContain(exists ? 'Avec e-mail' : 'Tous'));
});

test('anonymising from the sheet erases it and goes back to the list; an anonymised sheet offers no erasure', async () => {
  const user = userEvent.setup();
  showScreen({ screen: 'clients', view: 'detail', customerId: company });
  expect((await screen.findByTestId('customer-sheet-name')).textContent).toBe('Rhône Express');
  expect(screen.getByTestId('customer-detail-vat').textContent).toContain('FR12345678901');
  await user.click(screen.getByTestId('customer-anonymize'));
  await user.click(screen.getByTestId('customer-anonymize-confirm'));
  await waitFor(() => expect(screen.queryByTestId('customers-list')).not.toBeNull());
  await waitFor(() => expect(names()).toHaveLength(2));

  showScreen({ screen: 'clients', view: 'detail', customerId: company });
  await waitFor(() => expect(screen.getAllByTestId('customer-sheet-name').at(-1)!.textContent).toBe('Client anonymisé'));
  expect(screen.queryByTestId('customer-anonymize')).toBeNull();
  expect(screen.queryByTestId('customer-details')).toBeNull();
});

/** A sale of one 30 € article to the customer, recorded on a register of its own. */
async function sellTo(customerId: string): Promise<{ id: string; receipt_number: string }> {
  const article = crypto.randomUUID();
  const at = new Date().toISOString();
  standin.db
    .prepare(`INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, for_sale, created_at, updated_at) VALUES (?, ?, 'consumable', 'Sonnette', 3000, 20, NULL, 1, ?, ?)`)
    .run(article, shop, at, at);
  const till = standin.addRegister(`Caisse ${article.slice(0, 4)}`);
  const headers = { 'X-Register': till.token };
  await standin.request('/sessions/open', { method: 'POST', body: JSON.stringify({ opening_float_cents: 0 }), token: ownerToken, headers });
  const body = { customer_id: customerId, idempotency_key: crypto.randomUUID(), lines: [{ product_id: article, product_name: 'x', quantity: 1, unit_ttc_cents: 3000, vat_rate: 20 }], payments: [{ method: 'cash', amount_cents: 3000 }] };
  const reply = await standin.request('/sales', { method: 'POST', body: JSON.stringify(body), token: ownerToken, headers });
  expect(reply.status, await reply.clone().text()).toBe(201);
  return (await reply.json()) as { id: string; receipt_number: string };
}

test('a purchase opened from the sheet shows its sealed entry and offers the refund, as from the journal', async () => {
  const user = userEvent.setup();
  const buyer = add({ customer_type: 'individual', first_name: 'Paul', last_name: 'Acheteur' }, new Date().toISOString());
  const sale = await sellTo(buyer);
  showScreen({ screen: 'clients', view: 'detail', customerId: buyer });
  await user.click(await screen.findByText(sale.receipt_number));
  const panel = await screen.findByTestId('sale-panel');
  await waitFor(() => expect(within(panel).getByTestId('sale-drawer-total').textContent).toContain('30,00'));
  expect(await within(panel).findByTestId('sale-refund')).not.toBeNull();
  expect(fetches.some((url) => url.endsWith(`/journal/by-sale/${sale.id}`))).toBe(true);
});

test('the bookings tab lists the customer’s rental bookings, 15 a page, by first day or total', async () => {
  const user = userEvent.setup();
  const renter = add({ customer_type: 'individual', first_name: 'Rita', last_name: 'Loueuse' }, new Date().toISOString());
  const insert = standin.db.prepare(
    "INSERT INTO rental_orders (id, establishment_id, reference, customer_name, created_at, customer_id, starts_at, total_ttc_cents) VALUES (?, ?, ?, 'Plateforme', ?, ?, ?, ?)",
  );
  for (let day = 1; day <= 16; day += 1) {
    const startsAt = `2026-04-${String(day).padStart(2, '0')}T09:00:00.000Z`;
    insert.run(crypto.randomUUID(), shop, `LOC-R${day}`, startsAt, renter, startsAt, day * 1000);
  }
  showScreen({ screen: 'clients', view: 'detail', customerId: renter });
  await user.click(await screen.findByTestId('customer-tab-bookings'));
  const rows = () => screen.queryAllByTestId('customer-history-row').map((row) => [...row.querySelectorAll('td')].map((cell) => cell.textContent));
  await waitFor(() => expect(rows()).toHaveLength(15));
  expect(rows()[0]).toEqual(['16/04/2026', 'LOC-R16', 'Boutique test', '160,00\u202f€']);
  await user.click(screen.getByTestId('customer-history-sort'));
  await user.click(screen.getByRole('option', { name: 'Montant croissant' }));
  await waitFor(() => expect(rows()[0]?.[1]).toBe('LOC-R1'));
  expect(fetches.filter((url) => url.includes(`/sales/customer/${renter}/reservations`)).map((url) => new URL(url).searchParams.get('page_size'))).toContain('15');
});

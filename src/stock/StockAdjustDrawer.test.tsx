import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterAll, beforeAll, beforeEach, expect, test } from 'vitest';
import { serveFrom } from '../testing/service-address.ts';
import { startLoopbackService, type PlannedAnswer } from '../testing/loopback-service.ts';

// Rental bookings and reserved quotes live in records this service does not hold yet, so a planned
// service on loopback stands in for those answers.

await import('../i18n');
const { adopt } = await import('../services/session.service.ts');
const { setActiveCurrency } = await import('../money');
const { StockAdjustDrawer } = await import('./StockAdjustDrawer');

const article = {
  id: 'p1', type: 'consumable', name: 'Vélo de location', is_system: false, archived_at: null, variants: [], barcode: null,
  stock_qty: 2, tracks_units: false, expiry_kind: null, for_rental: true, price_cents: 50_000, purchase_price_cents: 30_000,
};
const answers: Record<string, PlannedAnswer> = {
  'GET /products': { status: 200, body: [article] },
  'GET /products/p1/rental-bookings': { status: 200, body: { status: 'unavailable' } },
  'POST /stock-movements': {
    status: 201,
    body: { id: 'm1', quantity_delta: -1, impacted_quotes: [{ quote_id: 'q1', number: 'D-0012', quantity: 1 }], impacted_repairs: [] },
  },
};
let service: Awaited<ReturnType<typeof startLoopbackService>>;
beforeAll(async () => {
  service = await startLoopbackService((request) => answers[request.path] ?? { status: 404, body: { message: 'NOT_FOUND' } });
  serveFrom(service.url);
});
afterAll(() => service.close());
beforeEach(() => {
  service.arrived.length = 0;
  adopt('session-token', 'fr');
  setActiveCurrency('EUR');
});

const posted = () => service.arrived.filter((request) => request.path === 'POST /stock-movements');

test('an unverifiable rental check warns before the exit goes through, and reserved quotes keep the form open', async () => {
  const user = userEvent.setup();
  render(
    <QueryClientProvider client={new QueryClient()}>
      <StockAdjustDrawer open onClose={() => {}} fixedProductId="p1" initialDirection="out" />
    </QueryClientProvider>,
  );
  await screen.findByText('En stock : 2');
  await user.click(screen.getByTestId('group-loss'));
  await user.click(screen.getByTestId('reason-damage'));
  await user.click(screen.getByTestId('stock-adjust-save'));

  await screen.findByTestId('stock-adjust-rental-unverified');
  expect(posted()).toEqual([]);
  await user.click(screen.getByRole('button', { name: 'Enregistrer quand même' }));

  await screen.findByText('Devis D-0012 : 1 à retrouver');
  expect(posted().map((request) => JSON.parse(request.body))).toEqual([{ product_id: 'p1', variant_id: null, quantity_delta: -1, reason: 'damage', comment: null }]);
  expect(posted()[0]!.authorization).toBe('Bearer session-token');
  // The form stays as it was until the person has read the list.
  expect(screen.getByTestId('reason-damage').getAttribute('aria-checked')).toBe('true');
  await user.click(screen.getByRole('button', { name: 'Compris' }));
  await waitFor(() => expect(screen.queryByTestId('stock-adjust-impacted')).toBeNull());
  expect(screen.queryByTestId('reason-damage')).toBeNull();
});

test('a unit-tracked article says why it cannot be moved here', async () => {
  answers['GET /products'] = { status: 200, body: [{ ...article, tracks_units: true, for_rental: false }] };
  render(
    <QueryClientProvider client={new QueryClient()}>
      <StockAdjustDrawer open onClose={() => {}} fixedProductId="p1" />
    </QueryClientProvider>,
  );
  await screen.findByText(/suivi à l’exemplaire/);
  expect(screen.getByTestId('stock-adjust-save').getAttribute('aria-disabled')).toBe('true');
});

test('a save asked for without its reason, or without the comment the reason needs, says so at the field', async () => {
  const user = userEvent.setup();
  render(
    <QueryClientProvider client={new QueryClient()}>
      <StockAdjustDrawer open onClose={() => {}} fixedProductId="p1" initialDirection="out" />
    </QueryClientProvider>,
  );
  await screen.findByText('En stock : 2');
  await user.click(screen.getByTestId('stock-adjust-save'));
  expect(screen.getByText('Choisissez un motif.')).toBeTruthy();
  await user.click(screen.getByTestId('group-other'));
  expect(screen.queryByText('Choisissez un motif.')).toBeNull();
  await user.click(screen.getByTestId('stock-adjust-save'));
  expect(screen.getByTestId('stock-adjust-comment').getAttribute('aria-invalid')).toBe('true');
  expect(posted()).toEqual([]);
});

// The catalogue is read again after a movement (a reversal a moment ago, a sale at another till):
// the article on the form shows the shelf as it is now, and the save check counts with it.
test.each([
  ['chosen from the list', null],
  ['opened from the article', 'p1'],
])('the stock of an article %s follows the catalogue', async (_opening, fixedProductId) => {
  const counted = (stock: number): PlannedAnswer => ({ status: 200, body: [{ ...article, for_rental: false, stock_qty: stock }] });
  answers['GET /products'] = counted(30);
  const client = new QueryClient();
  const user = userEvent.setup();
  render(
    <QueryClientProvider client={client}>
      <StockAdjustDrawer open onClose={() => {}} fixedProductId={fixedProductId} initialDirection="out" />
    </QueryClientProvider>,
  );
  if (!fixedProductId) {
    await user.click(await screen.findByTestId('stock-adjust-article'));
    await user.click(await screen.findByRole('option', { name: 'Vélo de location' }));
  }
  await screen.findByText('En stock : 30');
  await user.clear(screen.getByTestId('stock-adjust-quantity'));
  await user.type(screen.getByTestId('stock-adjust-quantity'), '2');
  await screen.findByText('Stock après : 28');

  answers['GET /products'] = counted(1);
  await client.invalidateQueries({ queryKey: ['products'] });
  await screen.findByText('En stock : 1');
  expect(screen.getByText('Il ne reste que 1 en stock')).toBeTruthy();
  expect(screen.queryByText('Stock après : 28')).toBeNull();
});

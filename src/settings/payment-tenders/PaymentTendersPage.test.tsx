import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, expect, test } from 'vitest';
import { testQueryClient } from '../../testing/query-client.ts';
import { LOOPBACK_OWNER_TOKEN, serveLoopbackForFile } from '../../testing/loopback-for-file.ts';
import type { PlannedAnswer } from '../../testing/loopback-service.ts';

sessionStorage.setItem('jwt', LOOPBACK_OWNER_TOKEN);

await import('../../i18n');
const { PaymentTendersPage } = await import('./PaymentTendersPage');

const saved = { tenders: [{ method: 'cash', payment_scheme: null, scheme_label: null }, { method: 'check', payment_scheme: null, scheme_label: null }] };
let plans: Record<string, PlannedAnswer> = {};
const service = serveLoopbackForFile((request) => plans[request.path] ?? { status: 204 });
beforeEach(() => {
  plans = { 'GET /payment-tenders': { status: 200, body: saved } };
});

const puts = () => service.arrived.filter((request) => request.path === 'PUT /payment-tenders').map((request) => JSON.parse(request.body!) as unknown);
const offered = () => within(screen.getByTestId('tenders-offered')).getAllByTestId('tender-row').map((row) => row.dataset.tender);

function renderPage() {
  const client = testQueryClient();
  render(
    <QueryClientProvider client={client}>
      <PaymentTendersPage />
    </QueryClientProvider>,
  );
}

test('a refused save returns to the shop’s list and says why', async () => {
  plans['PUT /payment-tenders'] = { status: 403, body: { message: 'OWNER_ROLE_REQUIRED' } };
  renderPage();
  fireEvent.click(await screen.findByTestId('tender-add-eusko'));
  expect(offered()).toEqual(['cash:', 'check:', 'local_currency:eusko']);
  expect((await screen.findByTestId('payment-tenders-notice')).textContent).toBe('Seul le propriétaire peut modifier les moyens de paiement.');
  expect(offered()).toEqual(['cash:', 'check:']);
  expect(puts()).toEqual([{ tenders: [{ method: 'cash', payment_scheme: null }, { method: 'check', payment_scheme: null }, { method: 'local_currency', payment_scheme: 'eusko' }] }]);
});

test('the last plain tender is kept without asking the service, and a saved list shows as the service answered it', async () => {
  plans['GET /payment-tenders'] = { status: 200, body: { tenders: [saved.tenders[0]] } };
  plans['PUT /payment-tenders'] = { status: 200, body: { tenders: [{ method: 'check', payment_scheme: null, scheme_label: null }, saved.tenders[0]] } };
  renderPage();
  fireEvent.click(await screen.findByTestId('tender-hide'));
  expect(screen.getByTestId('payment-tenders-notice').textContent).toBe('Gardez au moins un moyen de paiement classique (espèces, carte…).');
  expect(puts()).toEqual([]);

  const hidden = within(screen.getByTestId('tenders-hidden'));
  fireEvent.click(within(hidden.getAllByTestId('tender-row').find((row) => row.dataset.tender === 'check:')!).getByTestId('tender-show'));
  await waitFor(() => expect(offered()).toEqual(['check:', 'cash:']));
  expect(puts()).toHaveLength(1);
});

import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen } from '@testing-library/react';
import { expect, test, vi } from 'vitest';
import { testQueryClient } from '../../testing/query-client.ts';
import { LOOPBACK_OWNER_TOKEN, serveLoopbackForFile } from '../../testing/loopback-for-file.ts';
import type { PlannedAnswer } from '../../testing/loopback-service.ts';

// The rows open record panels of the frame, which this sheet part is shown without.
vi.mock('../../shell/record-panels', () => ({ useRecordPanels: () => ({ open: () => {} }) }));
sessionStorage.setItem('jwt', LOOPBACK_OWNER_TOKEN);

await import('../../i18n');
const { HistoryTabs } = await import('./HistoryTabs');

let plans: Record<string, PlannedAnswer> = {};
serveLoopbackForFile((request) => plans[request.path] ?? { status: 404 });

function renderTabs() {
  const client = testQueryClient();
  return render(
    <QueryClientProvider client={client}>
      <HistoryTabs customerId="c1" />
    </QueryClientProvider>,
  );
}

// A list the service could not give must not read as a customer who bought nothing.
test.each([
  ['purchases', 'GET /sales/customer/c1'],
  ['bookings', 'GET /sales/customer/c1/reservations'],
  ['equipment', 'GET /customers/c1/equipment'],
  ['vouchers', 'GET /customers/c1/credit-notes'],
])('a %s list the service refuses says it failed, an empty one says so', async (tab, path) => {
  const empty = path.startsWith('GET /sales') ? { rows: [], total: 0 } : { items: [], total: 0 };
  plans = { [path]: { status: 500, body: { error: 'INTERNAL' } } };
  const first = renderTabs();
  fireEvent.click(await screen.findByTestId(`customer-tab-${tab}`));
  expect(await screen.findByTestId('customer-history-failed')).toBeTruthy();
  first.unmount();

  plans = { [path]: { status: 200, body: empty } };
  renderTabs();
  fireEvent.click(await screen.findByTestId(`customer-tab-${tab}`));
  await screen.findByText(/Rien sur cette période|Nothing in this period/);
  expect(screen.queryByTestId('customer-history-failed')).toBeNull();
});

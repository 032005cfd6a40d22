import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeAll, beforeEach, expect, test } from 'vitest';
import { ownerAccess } from '../navigation/testing/owner-access.ts';
import { testQueryClient } from '../testing/query-client.ts';
import { LOOPBACK_OWNER_TOKEN, serveLoopbackForFile } from '../testing/loopback-for-file.ts';
import type { PlannedAnswer } from '../testing/loopback-service.ts';

sessionStorage.setItem('jwt', LOOPBACK_OWNER_TOKEN);

const { translations } = await import('../i18n');
const { namespacesOf } = await import('../i18n/on-demand-namespaces.ts');
const { ToastProvider } = await import('../components');
const { NavigationProvider, useNavigation } = await import('../shell/navigation-state');
const { formatRoute } = await import('../navigation/routes.ts');
const { NotificationBell } = await import('./NotificationBell');
const { setMoneyContext } = await import('../money');

const item = (id: string, kind: string, severity: string, read: boolean, created_at: string, params: Record<string, unknown> = {}) => ({
  id, kind, severity, params, created_at, read_at: read ? '2026-12-20T10:00:00.000Z' : null,
});
const LIST = {
  items: [
    item('a', 'stock_expiry_digest', 'warning', false, '2026-12-20T09:30:00.000Z', { passed: 1, soon: 1 }),
    item('b', 'card_refund_failed', 'critical', true, '2026-12-20T09:20:00.000Z', { amount_cents: 1000 }),
    item('c', 'stock_low_digest', 'info', false, '2026-12-20T09:10:00.000Z', { count: 4 }),
  ],
  unread: 120,
};

let plans: Record<string, PlannedAnswer> = {};
beforeAll(async () => {
  await translations.loadNamespaces([...namespacesOf('frame')]);
  setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });
});
const service = serveLoopbackForFile((request) => plans[request.path] ?? { status: 204 });
beforeEach(() => {
  plans = { 'GET /notifications': { status: 200, body: LIST } };
  window.history.replaceState(null, '', '#/settings');
});

function Where() {
  return <output data-testid="where">{formatRoute(useNavigation().route)}</output>;
}

function renderBell() {
  const access = ownerAccess('caisse', 'sorties', 'settings');
  render(
    <QueryClientProvider client={testQueryClient()}>
      <ToastProvider>
        <NavigationProvider access={access}>
          <NotificationBell />
          <Where />
        </NavigationProvider>
      </ToastProvider>
    </QueryClientProvider>,
  );
}
const calls = () => service.arrived.map((request) => request.path);

test('the bell counts above 99 as "99+", in the colour of the worst unread item (a read critical one does not count)', async () => {
  renderBell();
  const count = await screen.findByTestId('notification-count');
  expect(count.textContent).toBe('99+');
  expect(count.className).toContain('tv-bell__count--warning');
});

test('opening an item marks it read, closes the panel and goes to its screen; the list is read again', async () => {
  renderBell();
  fireEvent.click(await screen.findByTestId('notification-bell'));
  fireEvent.click(await screen.findByText('Articles à date courte ou dépassée : 2'));
  await waitFor(() => expect(screen.getByTestId('where').textContent).toBe('#/stock-exits/short-dated'));
  expect(screen.queryByTestId('notification-panel')).toBeNull();
  await waitFor(() => expect(calls()).toEqual(['GET /notifications', 'POST /notifications/a/read', 'GET /notifications']));
});

test('a read item is marked unread; marking all sends the newest item’s time; a failed mark says so', async () => {
  renderBell();
  fireEvent.click(await screen.findByTestId('notification-bell'));
  const panel = await screen.findByTestId('notification-panel');
  fireEvent.click((await screen.findByTestId('notification-b')).querySelector('button[aria-label="Marquer comme non lu"]')!);
  await waitFor(() => expect(calls()).toContain('DELETE /notifications/b/read'));

  fireEvent.click(screen.getByTestId('notifications-mark-all'));
  await waitFor(() => expect(service.arrived.find((request) => request.path === 'POST /notifications/read')?.body).toBe('{"before":"2026-12-20T09:30:00.000Z"}'));

  plans['POST /notifications/c/read'] = { status: 500, body: { message: 'INTERNAL_ERROR' } };
  fireEvent.click(screen.getByTestId('notification-c').querySelector('button[aria-label="Marquer comme lu"]')!);
  expect(await screen.findByText('L’action n’a pas pu être enregistrée.')).toBeTruthy();
  expect(panel.isConnected).toBe(true);
});

test('a press outside closes the panel; the bell opens and closes it', async () => {
  renderBell();
  const bell = await screen.findByTestId('notification-bell');
  fireEvent.click(bell);
  await screen.findByTestId('notification-panel');
  fireEvent.pointerDown(document.body);
  await waitFor(() => expect(screen.queryByTestId('notification-panel')).toBeNull());
  fireEvent.click(bell);
  await screen.findByTestId('notification-panel');
  fireEvent.pointerDown(bell);
  fireEvent.click(bell);
  await waitFor(() => expect(screen.queryByTestId('notification-panel')).toBeNull());
});

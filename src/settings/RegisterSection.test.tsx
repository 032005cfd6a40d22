import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeAll, beforeEach, expect, test, vi } from 'vitest';
import { testQueryClient } from '../testing/query-client.ts';
import { LOOPBACK_OWNER_TOKEN, serveLoopbackForFile } from '../testing/loopback-for-file.ts';
import type { PlannedAnswer } from '../testing/loopback-service.ts';

vi.mock('../services/managed-reload.ts', () => ({ managedReload: vi.fn(), isManagedReloadPending: () => false }));

// The owner is signed in on the register « Réserve » before the store reads the storage.
sessionStorage.setItem('jwt', LOOPBACK_OWNER_TOKEN);
localStorage.setItem('tarvo.caisse.registerToken', 'register-token');

const { RegisterSection } = await import('./RegisterSection');
const { setMoneyContext } = await import('../money');
const { managedReload } = await import('../services/managed-reload.ts');

const register = (id: string, label: string, fields: Record<string, unknown> = {}) => ({
  id, label, status: 'active', last_seen_at: null, live: false, locked_until: null, resident: null, ...fields,
});
const back = register('back', 'Réserve', { resident: { user_id: 'owner', name: 'Camille D.' } });
const fleet = [
  register('counter', 'Comptoir', { live: true, last_seen_at: new Date().toISOString() }),
  back,
  register('kiosk', 'Kiosque', { locked_until: new Date(Date.now() + 600_000).toISOString() }),
];
const openDrawer = {
  terminal_id: 'counter', terminal_label: 'Comptoir', is_current_register: false, opened_by_name: 'Léa M.', expected_cash_cents: 15_230, session_id: 's1',
};

let plans: Record<string, PlannedAnswer> = {};
const service = serveLoopbackForFile((request) => plans[request.path] ?? { status: 204 });
beforeAll(() => {
  setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });
});
beforeEach(() => {
  localStorage.setItem('tarvo.caisse.resident', JSON.stringify({ secret: 's', userId: 'owner' }));
  plans = {
    'GET /users/me': { status: 200, body: { id: 'owner', role: 'owner', permissions: {}, name: 'Camille D.', locale: 'fr' } },
    'GET /terminals/me': { status: 200, body: back },
    'GET /terminals': { status: 200, body: { registers: fleet } },
    'GET /sessions/open-drawers': { status: 200, body: [openDrawer] },
    'POST /terminals/claims': { status: 201, body: { code: 'K7M2Q9XR', expires_at: '2026-03-12T10:00:00Z' } },
  };
});

const sent = (path: string) => service.arrived.filter((request) => request.path === path).map((request) => (request.body ? JSON.parse(request.body) : null));

async function renderSection() {
  const client = testQueryClient();
  render(
    <QueryClientProvider client={client}>
      <RegisterSection />
    </QueryClientProvider>,
  );
  await screen.findAllByTestId('fleet-row');
  await screen.findByTestId('open-drawers');
}
const row = (label: string) => screen.getAllByTestId('fleet-row').find((element) => within(element).queryByDisplayValue(label))!;
const confirm = async () => {
  fireEvent.click(await screen.findByTestId('register-confirm-yes'));
  await waitFor(() => expect(screen.queryByTestId('register-confirm')).toBeNull());
};

test("the owner's fleet shows each register's state and what may be done with it", async () => {
  await renderSection();
  expect(within(row('Comptoir')).getByText('Tiroir ouvert')).toBeTruthy();
  expect(within(row('Comptoir')).getByText('en ce moment')).toBeTruthy();
  expect(within(row('Réserve')).getByText('Cet ordinateur')).toBeTruthy();
  expect(within(row('Réserve')).getByText('Camille D.')).toBeTruthy();
  expect(within(row('Kiosque')).getByTestId('fleet-keypad-locked').textContent).toMatch(/^Clavier bloqué · jusqu’à \d\d:\d\d$/);
  expect(within(row('Kiosque')).queryByTestId('fleet-resident-end')).toBeNull();
  expect(within(row('Comptoir')).queryByTestId('fleet-unlock')).toBeNull();

  fireEvent.click(within(row('Kiosque')).getByTestId('fleet-unlock'));
  await waitFor(() => expect(sent('POST /terminals/kiosk/unlock')).toHaveLength(1));
});

test('an open drawer refuses retiring; another register is retired after the confirmation', async () => {
  await renderSection();
  fireEvent.click(within(row('Comptoir')).getByTestId('fleet-retire'));
  expect(within(row('Comptoir')).getByText('Le tiroir de cette caisse est encore ouvert : clôturez-le avant de la retirer.')).toBeTruthy();
  expect(screen.queryByTestId('register-confirm')).toBeNull();

  fireEvent.click(within(row('Kiosque')).getByTestId('fleet-retire'));
  expect(screen.getByTestId('register-confirm').textContent).toContain('Retirer « Kiosque » ?');
  await confirm();
  expect(sent('POST /terminals/kiosk/revoke')).toHaveLength(1);
  expect(sent('POST /terminals/counter/revoke')).toHaveLength(0);
});

test("ending this computer's resident also drops the credential kept here", async () => {
  await renderSection();
  fireEvent.click(within(row('Réserve')).getByTestId('fleet-resident-end'));
  await confirm();
  expect(sent('POST /terminals/back/resident/end')).toHaveLength(1);
  expect(localStorage.getItem('tarvo.caisse.resident')).toBeNull();
});

test('a claim code for a new register, or to move one, is shown in two groups of four', async () => {
  await renderSection();
  fireEvent.click(screen.getByTestId('register-mint-new'));
  expect((await screen.findByTestId('claim-issued-code')).textContent).toBe('K7M2-Q9XR');
  expect(screen.getByTestId('claim-issued').textContent).toContain('Valable 48 heures, et une seule fois.');
  fireEvent.click(within(row('Kiosque')).getByTestId('fleet-move'));
  await waitFor(() => expect(screen.getByTestId('claim-issued').textContent).toContain('Code pour déplacer « Kiosque »'));
  expect(sent('POST /terminals/claims')).toEqual([{}, { terminal_id: 'kiosk' }]);
});

test('a drawer is closed with the declared amount in cents; a bad amount is refused here', async () => {
  await renderSection();
  fireEvent.click(screen.getByTestId('open-drawer-close'));
  const counted = await screen.findByTestId('close-drawer-counted');
  fireEvent.change(counted, { target: { value: '' } });
  fireEvent.click(screen.getByTestId('close-drawer-confirm'));
  expect(await screen.findByText('Saisissez le montant compté.')).toBeTruthy();
  // A refused amount is named as it is typed, and the close waits for it to be corrected.
  for (const [typed, text] of [['-3', 'Un montant ne peut pas être négatif.'], ['12,3x', 'Ce n’est pas un montant : écrivez par exemple 12,50.']]) {
    fireEvent.change(counted, { target: { value: typed } });
    expect(screen.getByTestId('close-drawer-counted-error').textContent).toBe(text);
    expect((screen.getByTestId('close-drawer-confirm') as HTMLButtonElement).disabled).toBe(true);
  }
  expect(sent('POST /sessions/counter/close')).toEqual([]);

  plans['GET /sessions/open-drawers'] = { status: 200, body: [] };
  fireEvent.change(counted, { target: { value: '152,3' } });
  fireEvent.click(screen.getByTestId('close-drawer-confirm'));
  await waitFor(() => expect(screen.queryByTestId('open-drawers')).toBeNull());
  expect(sent('POST /sessions/counter/close')).toEqual([{ counted_cash_cents: 15_230 }]);
});

test('a drawer opened on an earlier day closes only once its day is confirmed, then forced', async () => {
  plans['POST /sessions/counter/close'] = { status: 409, body: { message: 'SESSION_STALE_NOT_ACKNOWLEDGED', opened_at: '2026-03-02T08:00:00Z' } };
  await renderSection();
  fireEvent.click(screen.getByTestId('open-drawer-close'));
  fireEvent.change(await screen.findByTestId('close-drawer-counted'), { target: { value: '152,3' } });
  fireEvent.click(screen.getByTestId('close-drawer-confirm'));
  expect((await screen.findByTestId('close-drawer-stale')).textContent).toContain('Elle est ouverte depuis 2 mars 2026.');

  plans['POST /sessions/counter/close'] = { status: 200, body: {} };
  plans['GET /sessions/open-drawers'] = { status: 200, body: [] };
  fireEvent.click(screen.getByTestId('close-drawer-confirm'));
  await waitFor(() => expect(screen.queryByTestId('open-drawers')).toBeNull());
  expect(sent('POST /sessions/counter/close')).toEqual([{ counted_cash_cents: 15_230 }, { counted_cash_cents: 15_230, forced: true }]);
});

test('forgetting this computer asks first, then reloads to the adoption screen', async () => {
  await renderSection();
  fireEvent.click(screen.getByTestId('register-forget'));
  await confirm();
  expect(localStorage.getItem('tarvo.caisse.registerToken')).toBeNull();
  expect(managedReload).toHaveBeenCalledOnce();
  localStorage.setItem('tarvo.caisse.registerToken', 'register-token');
});

import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeAll, beforeEach, expect, test, vi } from 'vitest';
import { testQueryClient } from '../testing/query-client.ts';
import { LOOPBACK_OWNER_TOKEN, serveLoopbackForFile } from '../testing/loopback-for-file.ts';
import type { PlannedAnswer } from '../testing/loopback-service.ts';

sessionStorage.setItem('jwt', LOOPBACK_OWNER_TOKEN);
localStorage.setItem('tarvo.caisse.registerToken', 'register-token');

await import('../i18n');
const { OpenSessionDialog } = await import('./OpenSessionDialog');
const { setMoneyContext } = await import('../money');

let plans: Record<string, PlannedAnswer> = {};
const service = serveLoopbackForFile((request) => plans[request.path] ?? { status: 200, body: { last_closed: null } });
beforeAll(() => {
  setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });
});
beforeEach(() => {
  plans = {};
});

function renderDialog() {
  const onClose = vi.fn();
  const client = testQueryClient();
  render(
    <QueryClientProvider client={client}>
      <OpenSessionDialog onClose={onClose} />
    </QueryClientProvider>,
  );
  return onClose;
}
const confirmButton = () => screen.getByTestId('open-session-confirm') as HTMLButtonElement;

test('the float starts from the usual float; a different count is announced and opened as typed, by Enter in the field', async () => {
  plans['GET /sessions/opening-reference'] = { status: 200, body: { source: 'setting', reference_cents: 15_000 } };
  plans['POST /sessions/open'] = { status: 201, body: { id: 's1', status: 'open' } };
  const onClose = renderDialog();
  const float = (await screen.findByDisplayValue('150,00')) as HTMLInputElement;
  fireEvent.change(float, { target: { value: '120' } });
  expect(screen.getByTestId('open-session-difference').textContent).toBe('30,00\u202f€ de moins que le fond de caisse habituel. L’écart sera noté à l’ouverture.');
  fireEvent.keyDown(float, { key: 'Enter' });
  await waitFor(() => expect(onClose).toHaveBeenCalled());
  const opened = service.arrived.find((request) => request.path === 'POST /sessions/open')!;
  expect(JSON.parse(opened.body)).toEqual({ opening_float_cents: 12_000 });
});

test('more than what the last closing left is announced against it', async () => {
  plans['GET /sessions/opening-reference'] = { status: 200, body: { source: 'last_closing', reference_cents: 8_000 } };
  renderDialog();
  fireEvent.change(await screen.findByDisplayValue('80,00'), { target: { value: '80,50' } });
  expect(screen.getByTestId('open-session-difference').textContent).toBe('0,50\u202f€ de plus que ce qui était laissé. L’écart sera noté à l’ouverture.');
});

test('an unreadable reference says so and still lets the cashier open with the counted amount', async () => {
  plans['GET /sessions/opening-reference'] = { status: 500, body: { message: 'BOOM' } };
  plans['POST /sessions/open'] = { status: 409, body: { message: 'NO_TERMINAL_ENROLLED' } };
  renderDialog();
  await screen.findByText(/^Le fond de caisse habituel n’a pas pu être lu\./);
  expect(confirmButton().disabled).toBe(true);
  fireEvent.change(screen.getByTestId('open-session-float'), { target: { value: '50' } });
  expect(confirmButton().disabled).toBe(false);
  fireEvent.click(confirmButton());
  await screen.findByText('Cette boutique n’a encore aucune caisse déclarée. Contactez l’assistance Tarvo avant d’ouvrir la caisse.');
});

test('a locked shop shows its reason and cannot open', async () => {
  plans['GET /sessions/opening-reference'] = { status: 200, body: { source: 'none', reference_cents: null } };
  plans['POST /sessions/open'] = { status: 403, body: { message: 'ESTABLISHMENT_INACTIVE' } };
  renderDialog();
  fireEvent.change(await screen.findByTestId('open-session-float'), { target: { value: '50' } });
  await waitFor(() => expect(confirmButton().disabled).toBe(false));
  fireEvent.click(confirmButton());
  await screen.findByText('Caisse verrouillée : contactez Tarvo pour la réactiver.');
  expect(confirmButton().disabled).toBe(true);
  // Enter is the same confirmation: it does not ask a locked shop again.
  fireEvent.keyDown(screen.getByTestId('open-session-float'), { key: 'Enter' });
  expect(service.arrived.filter((request) => request.path === 'POST /sessions/open')).toHaveLength(1);
});

test('counting note by note replaces the typed amount with the count’s total', async () => {
  plans['GET /sessions/opening-reference'] = { status: 200, body: { source: 'setting', reference_cents: 15_000 } };
  renderDialog();
  const float = (await screen.findByDisplayValue('150,00')) as HTMLInputElement;
  fireEvent.click(screen.getByTestId('open-session-float-by-denomination'));
  fireEvent.change(screen.getByLabelText('50 €'), { target: { value: '2' } });
  fireEvent.change(screen.getByLabelText('20 ct'), { target: { value: '3' } });
  expect(float.value).toBe('100,60');
  fireEvent.change(screen.getByLabelText('20 ct'), { target: { value: '1000' } });
  expect(float.value).toBe('100,60');
});

import { randomUUID } from 'node:crypto';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterAll, expect, test, vi } from 'vitest';
import { readChain, verifyChain } from '../../standin/src/journal/chain.ts';
import { startStandin } from '../../standin/src/testing/fixture.ts';

// The dialogs against a real stand-in on loopback, from opening the drawer to the sealed reason.
const standin = await startStandin();
const till = standin.addRegister('Comptoir');
const server = vi.hoisted(() => ({ base: '' }));
vi.mock('../services/api-base.ts', () => ({
  get apiBase() {
    return server.base;
  },
}));
server.base = standin.url;
sessionStorage.setItem('jwt', standin.token());
localStorage.setItem('tarvo.caisse.registerToken', till.token);

await import('../i18n');
const { CashDialogsProvider, useCashDialogs } = await import('./CashDialogs');
const { ClosedRegister } = await import('./ClosedRegister');
const { useSessionLookup } = await import('./cash.api.ts');
const { setMoneyContext } = await import('../money');
setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });
afterAll(() => standin.close());

/** The till's part in this: the closed register until a drawer is open, then the close action. */
function Till() {
  const lookup = useSessionLookup();
  const dialogs = useCashDialogs();
  if (lookup.state === 'none' || lookup.state === 'unknown') return <ClosedRegister lookup={lookup} />;
  return (
    <>
      <button onClick={dialogs.closeDrawer}>close</button>
      <button onClick={dialogs.endOfDay}>end of day</button>
    </>
  );
}

function renderTill(): QueryClient {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={client}>
      <CashDialogsProvider>
        <Till />
      </CashDialogsProvider>
    </QueryClientProvider>,
  );
  return client;
}

test('open the drawer, close it short, give the required reason: the till chain holds the three sealed entries', async () => {
  const client = renderTill();

  fireEvent.click(await screen.findByTestId('closed-register-open'));
  const float = await screen.findByTestId('open-session-float');
  // No float was ever kept for this till: nothing to prefill, the cashier types the count.
  expect((float as HTMLInputElement).value).toBe('');
  fireEvent.change(float, { target: { value: '100' } });
  await waitFor(() => expect((screen.getByTestId('open-session-confirm') as HTMLButtonElement).disabled).toBe(false));
  fireEvent.click(screen.getByTestId('open-session-confirm'));
  await waitFor(() => expect(screen.queryByTestId('open-session')).toBeNull());

  const session = standin.db.prepare("SELECT id FROM cash_sessions WHERE terminal_id = ? AND status = 'open'").get(till.id) as { id: string };
  const sale = randomUUID();
  standin.db
    .prepare(
      `INSERT INTO sales (id, establishment_id, terminal_id, cash_session_id, receipt_number, idempotency_key, request_digest, operator_user_id,
         total_ht_cents, total_vat_cents, total_ttc_cents, created_at) VALUES (?, ?, ?, ?, 'T-1', ?, 'd', ?, 4167, 833, 5000, ?)`,
    )
    .run(sale, standin.shop.establishmentId, till.id, session.id, randomUUID(), standin.shop.ownerId, new Date().toISOString());
  standin.db.prepare("INSERT INTO sale_payments (id, sale_id, position, method, amount_cents) VALUES (?, ?, 0, 'cash', 5000)").run(randomUUID(), sale);
  await client.invalidateQueries({ queryKey: ['session'] });

  fireEvent.click(await screen.findByText('close'));
  await waitFor(() => expect(screen.getByTestId('expected-cash').textContent).toBe('150,00\u202f€'));
  fireEvent.change(screen.getByTestId('close-session-counted'), { target: { value: '140,00' } });
  fireEvent.click(screen.getByTestId('close-session-confirm'));

  // The shop keeps the default threshold of 0: any variance needs its reason before leaving.
  await screen.findByTestId('session-sealed');
  expect(screen.getByTestId('session-sealed-variance').textContent).toBe('−10,00\u202f€');
  expect(screen.queryByTestId('session-reason-later')).toBeNull();
  fireEvent.click(screen.getByTestId('session-reason-miscount'));
  fireEvent.click(screen.getByTestId('session-reason-save'));
  await waitFor(() => expect(screen.queryByTestId('session-sealed')).toBeNull());

  await screen.findByTestId('closed-register');
  const chain = readChain(standin.db, standin.shop.establishmentId, till.id);
  expect(chain.map((entry) => [entry.entry_type, entry.amount_total_cents])).toEqual([['session_open', 10_000], ['session_close', 14_000], ['cash_variance_justification', -1_000]]);
  expect(verifyChain(chain).valid).toBe(true);
});

test('a lookup that fails offers no opening, only the failure and a retry', async () => {
  server.base = 'http://127.0.0.1:9';
  renderTill();
  await screen.findByTestId('session-lookup-failed');
  expect(screen.queryByTestId('closed-register-open')).toBeNull();
  server.base = standin.url;
  fireEvent.click(screen.getByTestId('session-lookup-retry'));
  await screen.findByTestId('closed-register-open');
});

test('Escape closes the end of day like any dialog, the closing it opened first', async () => {
  renderTill();
  fireEvent.click(await screen.findByTestId('closed-register-open'));
  fireEvent.change(await screen.findByTestId('open-session-float'), { target: { value: '50' } });
  await waitFor(() => expect((screen.getByTestId('open-session-confirm') as HTMLButtonElement).disabled).toBe(false));
  fireEvent.click(screen.getByTestId('open-session-confirm'));
  fireEvent.click(await screen.findByText('end of day'));
  fireEvent.click(await screen.findByTestId('end-of-day-close-drawer'));
  await screen.findByTestId('close-session');
  fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
  await waitFor(() => expect(screen.queryByTestId('close-session')).toBeNull());
  expect(screen.getByTestId('end-of-day')).toBeTruthy();
  fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
  await waitFor(() => expect(screen.queryByTestId('end-of-day')).toBeNull());
});

import { randomUUID } from 'node:crypto';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { expect, test } from 'vitest';
import { testQueryClient } from '../testing/query-client.ts';
import { readChain, verifyChain } from '../../standin/src/journal/chain.ts';
import { serveStandinAtRegister } from '../testing/standin-for-file.ts';
import { serveFrom } from '../testing/service-address.ts';

// The dialogs against a real stand-in on loopback, from opening the drawer to the sealed reason.
const { standin, till } = await serveStandinAtRegister();
sessionStorage.setItem('jwt', standin.token());

await import('../i18n');
const { CashDialogsProvider, useCashDialogs } = await import('./CashDialogs');
const { ClosedRegister } = await import('./ClosedRegister');
const { useSessionLookup } = await import('./cash.api.ts');
const { setMoneyContext } = await import('../money');
setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });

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
  const client = testQueryClient();
  render(
    <QueryClientProvider client={client}>
      <CashDialogsProvider onDepositCheques={() => {}} onOpenLiveReport={() => {}}>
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

  // A 50,00 € sale paid cash, recorded as the till records it.
  const article = await standin.request('/products', { method: 'POST', token: standin.token(), body: JSON.stringify({ type: 'consumable', name: 'Casque', price_cents: 5000, vat_rate: 20 }) });
  const { id: productId } = (await article.json()) as { id: string };
  const recorded = await standin.request('/sales', {
    method: 'POST',
    token: standin.token(),
    headers: { 'X-Register': till.token },
    body: JSON.stringify({
      lines: [{ product_id: productId, product_name: 'Casque', quantity: 1, unit_ttc_cents: 5000, vat_rate: 20 }],
      payments: [{ method: 'cash', amount_cents: 5000 }],
      idempotency_key: randomUUID(),
    }),
  });
  expect(recorded.status).toBe(201);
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
  expect(chain.map((entry) => [entry.entry_type, entry.amount_total_cents])).toEqual([['session_open', 10_000], ['sale', 5_000], ['session_close', 14_000], ['cash_variance_justification', -1_000]]);
  expect(verifyChain(chain).valid).toBe(true);
});

test('a lookup that fails offers no opening, only the failure and a retry', async () => {
  serveFrom('http://127.0.0.1:9');
  renderTill();
  await screen.findByTestId('session-lookup-failed');
  expect(screen.queryByTestId('closed-register-open')).toBeNull();
  serveFrom(standin.url);
  fireEvent.click(screen.getByTestId('session-lookup-retry'));
  await screen.findByTestId('closed-register-open');
});

test('a closing whose required reason was never given asks for it when the till next opens, until it is given', async () => {
  const asTill = (path: string, body: unknown) =>
    standin.request(path, { method: 'POST', token: standin.token(), headers: { 'X-Register': till.token }, body: JSON.stringify(body) });
  const closeShort = async (countedCents: number) => {
    expect((await asTill('/sessions/open', { opening_float_cents: 10_000 })).status).toBe(201);
    const closed = await asTill('/sessions/close', { counted_cash_cents: countedCents, forced: false, card_counted_cents: null });
    expect(closed.status).toBe(200);
    return (await closed.json()) as { id: string };
  };
  const setThreshold = (cents: number) =>
    standin.request('/establishments/me/cash', { method: 'PUT', token: standin.token(), body: JSON.stringify({ cash_variance_reason_threshold_cents: cents }) });

  // Within the threshold the reason may wait: nothing is asked when the till opens.
  expect((await setThreshold(500)).status).toBe(200);
  await closeShort(9_700);
  const { unmount } = render(<QueryClientProvider client={new QueryClient()}><CashDialogsProvider onDepositCheques={() => {}} onOpenLiveReport={() => {}}><Till /></CashDialogsProvider></QueryClientProvider>);
  await screen.findByTestId('closed-register');
  expect(screen.queryByTestId('session-sealed')).toBeNull();
  unmount();

  // Above it, the closing was sealed and the window went before the reason was given.
  const short = await closeShort(9_000);
  renderTill();
  const prompt = await screen.findByTestId('session-sealed');
  expect(prompt.textContent).toContain('a laissé un écart sans motif');
  expect(screen.getByTestId('session-sealed-variance').textContent).toBe('−10,00\u202f€');
  expect(screen.queryByTestId('session-reason-later')).toBeNull();
  fireEvent.click(screen.getByTestId('session-reason-theft'));
  fireEvent.click(screen.getByTestId('session-reason-save'));
  await waitFor(() => expect(screen.queryByTestId('session-sealed')).toBeNull());

  const justified = standin.db.prepare('SELECT variance_reason FROM cash_sessions WHERE id = ?').get(short.id);
  expect(justified).toEqual({ variance_reason: 'theft' });
  expect(readChain(standin.db, standin.shop.establishmentId, till.id).at(-1)).toMatchObject({ entry_type: 'cash_variance_justification', amount_total_cents: -1_000 });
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

import { File as PlatformFile } from 'node:buffer';
import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { testQueryClient } from '../testing/query-client.ts';
import { LOOPBACK_OWNER_TOKEN, serveLoopbackForFile } from '../testing/loopback-for-file.ts';
import type { PlannedAnswer } from '../testing/loopback-service.ts';
import type { CashSession, CurrentSession } from './cash.types.ts';

sessionStorage.setItem('jwt', LOOPBACK_OWNER_TOKEN);
localStorage.setItem('tarvo.caisse.registerToken', 'register-token');

await import('../i18n');
const { CloseSessionDialog } = await import('./CloseSessionDialog');
const { setMoneyContext } = await import('../money');

const session: CashSession = { id: 's1', number: 4, status: 'open', opened_at: '2026-03-02T08:00:00Z', opening_float_cents: 10_000 };
const expected = {
  expected_cash_cents: 25_000, opening_float_cents: 10_000, cash_sales_cents: 15_000, cash_refunds_cents: 0, cash_in_cents: 0, cash_out_cents: 0,
  bank_deposits_cents: 0, card_expected_cents: 0, card_sales_cents: 0, card_tarvo_cents: 0, card_refunds_cents: 0,
};
const current = (over: Partial<CurrentSession> = {}): CurrentSession => ({
  session, expected_cash: expected, blind_count: false, stale: false, day_sealed: false, variance_reason_threshold_cents: 500, card_check_due: false, ...over,
});
const sealed = (variance: number): PlannedAnswer => ({
  status: 200,
  body: { ...session, status: 'closed', expected_cash_cents: 25_000, counted_cash_cents: 25_000 + variance, variance_cents: variance, variance_reason: null },
});

let plans: Record<string, PlannedAnswer | PlannedAnswer[]> = {};
const service = serveLoopbackForFile((request) => {
  const plan = plans[request.path];
  return (Array.isArray(plan) ? plan.shift() : plan) ?? { status: 204 };
});
beforeAll(() => {
  setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });
});
afterEach(() => vi.unstubAllGlobals());
beforeEach(() => {
  plans = { 'GET /sessions/s1/expected-cash': { status: 200, body: expected } };
});

const closeBodies = () => service.arrived.filter((request) => request.path === 'POST /sessions/close').map((request) => JSON.parse(request.body!) as Record<string, unknown>);

function renderDialog(state: CurrentSession) {
  const onClose = vi.fn();
  const client = testQueryClient();
  render(
    <QueryClientProvider client={client}>
      <CloseSessionDialog current={state} session={session} onClose={onClose} />
    </QueryClientProvider>,
  );
  return onClose;
}

/** Types the count and closes, once the expected cash has arrived. */
async function count(text: string) {
  fireEvent.change(screen.getByTestId('close-session-counted'), { target: { value: text } });
  await waitFor(() => expect((screen.getByTestId('close-session-confirm') as HTMLButtonElement).disabled).toBe(false));
  fireEvent.click(screen.getByTestId('close-session-confirm'));
}

test('a visible count shows the expected cash and the live gap, and ends at once when nothing is off', async () => {
  plans['POST /sessions/close'] = sealed(0);
  const onClose = renderDialog(current());
  expect((await screen.findByTestId('expected-cash')).textContent).toBe('250,00\u202f€');
  fireEvent.change(screen.getByTestId('close-session-counted'), { target: { value: '248' } });
  expect(screen.getByTestId('close-session-live-variance').textContent).toBe('Il manque 2,00\u202f€ : recomptez avant de valider.');
  await count('250');
  await waitFor(() => expect(onClose).toHaveBeenCalled());
  expect(closeBodies()).toEqual([{ counted_cash_cents: 25_000, forced: false, card_counted_cents: null }]);
});

test('a blind count hides the expected cash and always shows the sealed result, even without a variance', async () => {
  plans['POST /sessions/close'] = sealed(0);
  const onClose = renderDialog(current({ blind_count: true }));
  expect(screen.queryByTestId('expected-cash')).toBeNull();
  expect(screen.getByText('Comptez le tiroir : l’écart s’affichera après validation.')).toBeTruthy();
  await count('250,00');
  await screen.findByTestId('session-sealed');
  expect(screen.getByTestId('session-sealed-variance').textContent).toBe('0,00\u202f€');
  expect(onClose).not.toHaveBeenCalled();
  fireEvent.click(screen.getByTestId('session-sealed-done'));
  expect(onClose).toHaveBeenCalled();
});

test('the close waits for the expected cash and a count, and refuses a negative one', async () => {
  plans['GET /sessions/s1/expected-cash'] = { status: 200, body: expected, delayMs: 150 };
  renderDialog(current());
  const confirm = screen.getByTestId('close-session-confirm') as HTMLButtonElement;
  fireEvent.change(screen.getByTestId('close-session-counted'), { target: { value: '5' } });
  expect(confirm.disabled).toBe(true);
  await screen.findByTestId('expected-cash');
  fireEvent.change(screen.getByTestId('close-session-counted'), { target: { value: '' } });
  expect(confirm.disabled).toBe(true);
  fireEvent.change(screen.getByTestId('close-session-counted'), { target: { value: '-5' } });
  expect(confirm.disabled).toBe(true);
  fireEvent.change(screen.getByTestId('close-session-counted'), { target: { value: '5' } });
  expect(confirm.disabled).toBe(false);
});

test('a terminal total the parser refuses is named under its field and holds the close; it is never sent as "not checked"', async () => {
  plans['POST /sessions/close'] = sealed(0);
  const onClose = renderDialog(current({ card_check_due: true }));
  await screen.findByTestId('expected-cash');
  fireEvent.change(screen.getByTestId('close-session-counted'), { target: { value: '250' } });
  fireEvent.change(screen.getByTestId('close-session-card'), { target: { value: '12,5,0' } });
  expect(screen.getByTestId('close-session-card-error').textContent).toBe('Ce n’est pas un montant : écrivez par exemple 12,50.');
  const confirm = screen.getByTestId('close-session-confirm') as HTMLButtonElement;
  expect(confirm.disabled).toBe(true);
  fireEvent.change(screen.getByTestId('close-session-card'), { target: { value: '125,00' } });
  expect(confirm.disabled).toBe(false);
  fireEvent.click(confirm);
  await waitFor(() => expect(onClose).toHaveBeenCalled());
  expect(closeBodies()).toEqual([{ counted_cash_cents: 25_000, forced: false, card_counted_cents: 12_500 }]);
});

describe('a variance at the 5,00 € threshold', () => {
  test('−5,00 € may be justified later', async () => {
    plans['POST /sessions/close'] = sealed(-500);
    const onClose = renderDialog(current());
    await count('245');
    fireEvent.click(await screen.findByTestId('session-reason-later'));
    expect(onClose).toHaveBeenCalled();
  });

  test('−5,01 € requires a reason; "other" needs its comment; the reason is saved', async () => {
    plans['POST /sessions/close'] = sealed(-501);
    plans['POST /sessions/s1/variance-reason'] = { status: 200, body: { ...session, status: 'closed', variance_reason: 'other' } };
    const onClose = renderDialog(current());
    await count('244,99');
    await screen.findByTestId('session-sealed');
    expect(screen.queryByTestId('session-reason-later')).toBeNull();
    const save = screen.getByTestId('session-reason-save') as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    fireEvent.click(screen.getByTestId('session-reason-other'));
    expect(save.disabled).toBe(true);
    fireEvent.change(screen.getByTestId('session-reason-comment'), { target: { value: 'Billet déchiré mis de côté' } });
    fireEvent.click(save);
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    const reason = service.arrived.find((request) => request.path === 'POST /sessions/s1/variance-reason')!;
    expect(JSON.parse(reason.body!)).toEqual({ variance_reason: 'other', variance_reason_comment: 'Billet déchiré mis de côté' });
  });

  test('a document that cannot be attached keeps the reason; the retry sends the document only', async () => {
    // The platform's own form and file, which its fetch can send (the document emulation's cannot).
    const platformForm = (await new Response('', { headers: { 'Content-Type': 'application/x-www-form-urlencoded' } }).formData()).constructor;
    vi.stubGlobal('FormData', platformForm);
    plans['POST /sessions/close'] = sealed(-2_000);
    plans['POST /sessions/s1/variance-reason'] = { status: 200, body: { ...session, status: 'closed', variance_reason: 'theft' } };
    plans['POST /stock-documents/cash-sessions/s1'] = [{ status: 500, body: { message: 'INTERNAL' } }, { status: 201, body: { id: 'd1' } }];
    const onClose = renderDialog(current());
    await count('230');
    fireEvent.click(await screen.findByTestId('session-reason-theft'));
    const input = screen.getByTestId('session-reason-document');
    fireEvent.change(input, { target: { files: [new PlatformFile(['x'.repeat(20)], 'plainte.exe', { type: 'application/x-msdownload' })] } });
    expect((screen.getByTestId('session-reason-save') as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(input, { target: { files: [new PlatformFile(['%PDF-1.7'], 'plainte.pdf', { type: 'application/pdf' })] } });
    fireEvent.click(screen.getByTestId('session-reason-save'));
    await screen.findByText('Le motif est enregistré, mais le justificatif n’a pas pu être joint.');
    fireEvent.click(screen.getByTestId('session-reason-save'));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    const paths = service.arrived.map((request) => request.path).filter((path) => path.startsWith('POST /s') && path !== 'POST /sessions/close');
    expect(paths).toEqual(['POST /sessions/s1/variance-reason', 'POST /stock-documents/cash-sessions/s1', 'POST /stock-documents/cash-sessions/s1']);
    expect(service.arrived.findLast((request) => request.path === 'POST /stock-documents/cash-sessions/s1')!.body).toContain('filename="plainte.pdf"');
  });

  test('a reason that cannot be saved says the till is closed all the same', async () => {
    plans['POST /sessions/close'] = sealed(900);
    plans['POST /sessions/s1/variance-reason'] = { status: 500, body: { message: 'INTERNAL' } };
    const onClose = renderDialog(current());
    await count('259');
    fireEvent.click(await screen.findByTestId('session-reason-miscount'));
    fireEvent.click(screen.getByTestId('session-reason-save'));
    await screen.findByText('La caisse est bien clôturée, mais le motif n’a pas pu être enregistré.');
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe('a stale session closes only after the confirmation, with forced', () => {
  test.each([
    ['known stale', current({ stale: true }), [sealed(0)], [true]],
    ['refused as stale by the service', current(), [{ status: 409, body: { message: 'SESSION_STALE_NOT_ACKNOWLEDGED' } }, sealed(0)], [false, true]],
  ])('%s', async (_name, state, answers, forcedSent) => {
    plans['POST /sessions/close'] = answers as PlannedAnswer[];
    const onClose = renderDialog(state);
    await count('250');
    await screen.findByText('Clôturer cette caisse ?');
    expect(screen.getByText(/^Elle est ouverte depuis 2 mars 2026\./)).toBeTruthy();
    fireEvent.click(screen.getByTestId('close-session-stale-confirm'));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(closeBodies().map((body) => body.forced)).toEqual(forcedSent);
  });
});

test('any other refusal shows its text and keeps the count', async () => {
  plans['POST /sessions/close'] = { status: 500, body: { message: 'BOOM' } };
  renderDialog(current());
  await count('250');
  await screen.findByText('Une erreur est survenue, veuillez réessayer');
  expect((screen.getByTestId('close-session-counted') as HTMLInputElement).value).toBe('250');
});

test('captured terminal payments without a sale are confirmed before the close is sent', async () => {
  const orphan = { payment_intent_id: 'pi_1', amount_cents: 1200, card_brand: 'visa', card_last4: '4242', status: 'succeeded', captured_at: null };
  plans['GET /caisse/payments/card/orphans'] = { status: 200, body: [orphan] };
  plans['POST /sessions/close'] = sealed(0);
  const onClose = renderDialog(current());
  await screen.findByTestId('expected-cash');
  await count('250');
  expect((await screen.findByTestId('close-session-orphans')).textContent).toContain('1 paiement TPE encaissé n’est rattaché à aucune vente. Clôturer la caisse quand même ?');
  expect(closeBodies()).toEqual([]);
  fireEvent.click(screen.getByTestId('close-session-orphans-confirm'));
  await waitFor(() => expect(onClose).toHaveBeenCalled());
  expect(closeBodies()).toEqual([{ counted_cash_cents: 25_000, forced: false, card_counted_cents: null }]);
  plans['GET /caisse/payments/card/orphans'] = { status: 200, body: [] };
});

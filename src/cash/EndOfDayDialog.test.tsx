import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterAll, beforeAll, expect, test, vi } from 'vitest';
import { testQueryClient } from '../testing/query-client.ts';
import { serveFrom } from '../testing/service-address.ts';
import { startLoopbackService, type PlannedAnswer } from '../testing/loopback-service.ts';
import type { CurrentSession } from './cash.types.ts';
import type { SessionLookup } from './session-model.ts';

sessionStorage.setItem('jwt', `h.${btoa(JSON.stringify({ sub: 'seller', establishmentId: 'shop', iat: 1, exp: 4_000_000_000 }))}.s`);

await import('../i18n');
const { EndOfDayDialog } = await import('./EndOfDayDialog');
const { setMoneyContext } = await import('../money');

let viewer: PlannedAnswer;
let cheques: PlannedAnswer = { status: 200, body: [] };
// The daily closure's preview, then what its close answers.
const closures: Record<string, PlannedAnswer[]> = { 'GET /fiscal-closures/daily/preview': [], 'POST /fiscal-closures/daily/close': [] };
let service: Awaited<ReturnType<typeof startLoopbackService>>;
beforeAll(async () => {
  service = await startLoopbackService((request) =>
    request.path === 'GET /users/me' ? viewer : request.path === 'GET /cheques' ? cheques : (closures[request.path]?.shift() ?? { status: 404, body: { message: 'NOT_FOUND' } }));
  serveFrom(service.url);
  setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });
});
afterAll(() => service.close());

const current: CurrentSession = { session: null, expected_cash: null, blind_count: false, stale: false, day_sealed: false, card_check_due: false };
const open: SessionLookup = { state: 'open', current, session: { id: 's1', number: 1, status: 'open', opened_at: '2026-03-02T08:00:00Z', opening_float_cents: 0 } };

function renderWizard(lookup: SessionLookup, permissions: Record<string, boolean>) {
  viewer = { status: 200, body: { id: 'seller', role: 'operator', permissions, name: 'Léa M.', locale: 'fr' } };
  const onCloseDrawer = vi.fn();
  const onDepositCheques = vi.fn();
  const onOpenLiveReport = vi.fn();
  const client = testQueryClient();
  render(
    <QueryClientProvider client={client}>
      <EndOfDayDialog lookup={lookup} onCloseDrawer={onCloseDrawer} onDepositCheques={onDepositCheques} onOpenLiveReport={onOpenLiveReport} onClose={() => {}} />
    </QueryClientProvider>,
  );
  return { onCloseDrawer, onDepositCheques, onOpenLiveReport };
}
const closeStep = () => screen.getByTestId('end-of-day-steps').querySelector('[data-step="close"]')!;

test('with the drawer open and the right to close it, the closing is the current step and the primary action', async () => {
  const { onCloseDrawer } = renderWizard(open, { can_close_session: true });
  await waitFor(() => expect(closeStep().getAttribute('data-state')).toBe('current'));
  fireEvent.click(screen.getByTestId('end-of-day-close-drawer'));
  expect(onCloseDrawer).toHaveBeenCalled();
  expect(screen.getByTestId('end-of-day-later')).toBeTruthy();
});

test('the live X report is offered to those who may read the journal, whatever the step', async () => {
  const { onOpenLiveReport } = renderWizard(open, { can_close_session: true, can_view_journal: true });
  fireEvent.click(await screen.findByRole('button', { name: 'Voir le rapport X' }));
  expect(onOpenLiveReport).toHaveBeenCalled();
});

test('without the journal right there is no X report to open', async () => {
  renderWizard(open, { can_close_session: true });
  await waitFor(() => expect(closeStep().getAttribute('data-state')).toBe('current'));
  expect(screen.queryByTestId('end-of-day-live-report')).toBeNull();
});

test('without the right the step is reserved and the day ends without counting here', async () => {
  renderWizard(open, {});
  await waitFor(() => expect(closeStep().textContent).toContain('Réservé'));
  expect(screen.queryByTestId('end-of-day-close-drawer')).toBeNull();
  expect(screen.getByTestId('end-of-day-finish')).toBeTruthy();
});

test('while the session is unknown the closing waits and says why', async () => {
  renderWizard({ state: 'unknown', error: new Error('NETWORK') }, { can_close_session: true });
  expect((screen.getByTestId('end-of-day-close-drawer') as HTMLButtonElement).disabled).toBe(true);
  expect(screen.getByText(/^L’état de la caisse n’a pas pu être lu : la fin de journée reprendra/)).toBeTruthy();
});

test('once the drawer is counted the day is done', async () => {
  renderWizard({ state: 'none', current }, { can_close_session: true });
  await waitFor(() => expect(closeStep().getAttribute('data-state')).toBe('done'));
  expect(screen.getByText('Tout est en ordre pour aujourd’hui.')).toBeTruthy();
  expect(screen.queryByTestId('end-of-day-later')).toBeNull();
});

test('after the count, the cheques that may go to the bank come next: deposited from their screen, or deferred for the day', async () => {
  localStorage.clear();
  // Two cheques are to deposit, one of them without its number: only the other counts.
  cheques = { status: 200, body: [{ deposit_block: null }, { deposit_block: 'number_missing' }] };
  const chequeStep = () => screen.getByTestId('end-of-day-steps').querySelector('[data-step="cheques"]');
  const { onDepositCheques } = renderWizard({ state: 'none', current }, { can_close_session: true, can_manage_cheques: true });
  await waitFor(() => expect(chequeStep()?.getAttribute('data-state')).toBe('current'));
  expect(screen.getByText('Un chèque peut être déposé à la banque.')).toBeTruthy();
  fireEvent.click(screen.getByTestId('end-of-day-deposit-cheques'));
  expect(onDepositCheques).toHaveBeenCalled();
  fireEvent.click(screen.getByTestId('end-of-day-cheques-later'));
  await waitFor(() => expect(chequeStep()?.getAttribute('data-state')).toBe('skipped'));
  expect(screen.getByText('Tout est en ordre pour aujourd’hui.')).toBeTruthy();
  cheques = { status: 200, body: [] };
});

test('with the drawer counted, the day’s closure is the last step: confirmed, sealed, and the day is done', async () => {
  const preview = (entries: number) => ({
    status: 200,
    body: {
      closure_number: 8, entries_covered: entries, ticket_count: 2, refund_count: 0, open_session_count: 0, gross_sales_ttc_cents: 4_000, refunds_ttc_cents: 0,
      net_ttc_cents: 4_000, eco_part_ttc_cents: 0, perpetual_total_ttc_cents: 4_000, vat_by_rate: [], vat_regularisation: null,
      caution_kept: { total_cents: 0, indemnite_cents: 0, complement_prix_cents: 0 }, settlements: [], scheme_breakdown: {},
    },
  });
  closures['GET /fiscal-closures/daily/preview'] = [preview(6), preview(0)];
  closures['POST /fiscal-closures/daily/close'] = [{ status: 201, body: { closure_number: 8 } }];
  const zStep = () => screen.getByTestId('end-of-day-steps').querySelector('[data-step="z"]');
  renderWizard({ state: 'none', current }, { can_close_session: true, can_view_journal: true, can_close_z: true });
  await waitFor(() => expect(zStep()?.getAttribute('data-state')).toBe('current'));
  fireEvent.click(screen.getByTestId('end-of-day-close-z'));
  expect(screen.getByText(/Ticket Z n°000008 · 2 tickets/)).toBeTruthy();
  fireEvent.click(screen.getByTestId('closure-confirm-go'));
  await waitFor(() => expect(zStep()?.getAttribute('data-state')).toBe('done'));
  expect(screen.getByText('Tout est en ordre pour aujourd’hui.')).toBeTruthy();
});

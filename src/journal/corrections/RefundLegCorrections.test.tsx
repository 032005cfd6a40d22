import type { JournalEntry } from '@tarvo/caisse-core';
import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeAll, beforeEach, expect, test } from 'vitest';
import { testQueryClient } from '../../testing/query-client.ts';
import { LOOPBACK_OWNER_TOKEN, serveLoopbackForFile } from '../../testing/loopback-for-file.ts';
import type { PlannedAnswer } from '../../testing/loopback-service.ts';

sessionStorage.setItem('jwt', LOOPBACK_OWNER_TOKEN);
localStorage.setItem('tarvo.caisse.registerToken', 'register-token');

await import('../../i18n');
const { RefundLegCorrections } = await import('./RefundLegCorrections');
const { setMoneyContext } = await import('../../money');

const refund = (legs: unknown[]): JournalEntry =>
  ({
    id: 'r1', sequence_number: 7, terminal_id: 't1', entry_type: 'refund', amount_total_cents: -3000, entry_hash: '', occurred_at: '2026-12-14T10:00:00Z',
    entry_cash_session_id: 's1', act_session_status: 'open', entry_closure: null, payload: { settlement: { legs } },
  }) as JournalEntry;

let plans: Record<string, PlannedAnswer> = {};
const service = serveLoopbackForFile((request) => plans[request.path] ?? { status: 404, body: { message: 'NOT_FOUND' } });
beforeAll(() => {
  setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });
});
beforeEach(() => {
  plans = {
    'GET /users/me': { status: 200, body: { id: 'owner', role: 'operator', permissions: { can_refund: true, can_view_journal: true }, locale: 'fr' } },
    'GET /sessions/current': { status: 200, body: { session: { id: 's1', status: 'open' } } },
  };
});

function renderSection(entry: JournalEntry) {
  const client = testQueryClient();
  render(
    <QueryClientProvider client={client}>
      <RefundLegCorrections refund={entry} entries={[]} />
    </QueryClientProvider>,
  );
}

test('a refund given back in an app is locked', async () => {
  renderSection(refund([{ method: 'tender_manual', amount_cents: 3000, payment_scheme: 'wero' }]));
  await screen.findByText("Remboursé dans l'appli : ce règlement ne peut pas être corrigé.");
});

test('the cash leg is split with the external terminal, each method once, the credit-note part kept apart', async () => {
  plans['POST /sale/refund/r1/payments'] = { status: 201, body: { journal_entry_id: 'c1' } };
  renderSection(refund([{ method: 'credit_note', amount_cents: 1000 }, { method: 'cash', amount_cents: 2000 }]));
  fireEvent.click(await screen.findByTestId('refund-legs-correct'));
  expect(screen.getByTestId('refund-legs-locked').textContent).toContain('Ajouté à l’avoir');
  const submit = () => screen.getByTestId('refund-legs-submit') as HTMLButtonElement;
  expect(submit().disabled).toBe(true);

  fireEvent.change(screen.getByTestId('refund-legs-amount-0'), { target: { value: '5' } });
  fireEvent.click(screen.getByTestId('refund-legs-add'));
  expect((screen.getByTestId('refund-legs-amount-1') as HTMLInputElement).value).toBe('15,00');
  expect((screen.getByTestId('refund-legs-add') as HTMLButtonElement).disabled).toBe(true);
  fireEvent.click(screen.getByTestId('refund-legs-method-1'));
  fireEvent.click(screen.getByRole('option', { name: 'Rendu en espèces' }));
  expect(screen.getByTestId('refund-legs-repeated').textContent).toBe('Chaque moyen ne peut apparaître qu’une fois.');
  expect(submit().disabled).toBe(true);
  fireEvent.click(screen.getByTestId('refund-legs-method-1'));
  fireEvent.click(screen.getByRole('option', { name: 'Sur le TPE externe' }));
  expect(screen.queryByTestId('refund-legs-repeated')).toBeNull();

  fireEvent.click(submit());
  await waitFor(() => expect(screen.queryByTestId('refund-legs-form')).toBeNull());
  const bodies = service.arrived.filter((request) => request.path === 'POST /sale/refund/r1/payments').map((request) => JSON.parse(request.body) as Record<string, unknown>);
  expect(bodies).toEqual([{ previous: [{ method: 'cash', amount_cents: 2000 }], next: [{ method: 'cash', amount_cents: 500 }, { method: 'card_manual', amount_cents: 1500 }], idempotency_key: expect.any(String) }]);
});

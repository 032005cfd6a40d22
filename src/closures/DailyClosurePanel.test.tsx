import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { testQueryClient } from '../testing/query-client.ts';
import { LOOPBACK_OWNER_TOKEN, serveLoopbackForFile } from '../testing/loopback-for-file.ts';
import type { PlannedAnswer } from '../testing/loopback-service.ts';
import type { ClosurePreview } from './closure-types.ts';

sessionStorage.setItem('jwt', LOOPBACK_OWNER_TOKEN);

await import('../i18n');
const { DailyClosurePanel } = await import('./DailyClosurePanel');
const { setMoneyContext } = await import('../money');

const preview = (over: Partial<ClosurePreview> = {}): ClosurePreview => ({
  closure_number: 42, entries_covered: 5, ticket_count: 3, refund_count: 1, open_session_count: 0,
  gross_sales_ttc_cents: 13_000, refunds_ttc_cents: 1_000, net_ttc_cents: 12_000, eco_part_ttc_cents: 0, perpetual_total_ttc_cents: 900_000,
  vat_by_rate: [{ vat_rate: 20, ht_cents: 10_000, vat_cents: 2_000, ttc_cents: 12_000 }],
  vat_regularisation: null, caution_kept: { total_cents: 0, indemnite_cents: 0, complement_prix_cents: 0 },
  settlements: [{ method: 'cash', amount_cents: 2_000 }, { method: 'card', amount_cents: 10_000 }], scheme_breakdown: {},
  ...over,
});
const EMPTY_LIST = { status: 200, body: { rows: [], closers: [], has_automatic: false, truncated: false } };

let plans: Record<string, PlannedAnswer | PlannedAnswer[]> = {};
const service = serveLoopbackForFile((request) => {
  const plan = plans[request.path];
  return (Array.isArray(plan) ? plan.shift() : plan) ?? { status: 404, body: { message: 'NOT_FOUND' } };
});
beforeAll(() => {
  setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });
});
beforeEach(() => {
  plans = { 'GET /fiscal-closures/daily': EMPTY_LIST };
});

function show() {
  const client = testQueryClient();
  render(
    <QueryClientProvider client={client}>
      <DailyClosurePanel onOpenReport={vi.fn()} onOpenAll={vi.fn()} />
    </QueryClientProvider>,
  );
  return screen.getByTestId('daily-closure-close') as HTMLButtonElement;
}

describe('the daily closure panel', () => {
  test('waits for the preview, then seals the day after the confirmation', async () => {
    plans['GET /fiscal-closures/daily/preview'] = [{ status: 200, body: preview({ open_session_count: 2 }), delayMs: 150 }, { status: 200, body: preview({ closure_number: 43, entries_covered: 0 }) }];
    plans['POST /fiscal-closures/daily/close'] = { status: 200, body: { closure_number: 42 } };
    const close = show();
    expect(close.disabled).toBe(true);
    await waitFor(() => expect(close.disabled).toBe(false));
    expect(screen.getByTestId('daily-closure-next').textContent).toBe('n° 000042');
    expect(screen.getByText('TVA 20 %')).toBeTruthy();

    fireEvent.click(close);
    const dialog = within(screen.getByTestId('closure-confirm'));
    expect(dialog.getByText(/Ticket Z n°000042 · 3 tickets · 120,00/)).toBeTruthy();
    expect(dialog.getByText(/2 caisses sont encore ouvertes/)).toBeTruthy();
    fireEvent.click(dialog.getByTestId('closure-confirm-go'));
    await waitFor(() => expect(close.textContent).toBe('Journée clôturée ✓'));
    expect(service.arrived.find((request) => request.path === 'POST /fiscal-closures/daily/close')?.body).toBe('{}');
    // The journal family is fetched again: the next preview has nothing left to seal.
    await waitFor(() => expect(close.disabled).toBe(true));
  });

  test('in training, every closure number it names is a training one', async () => {
    sessionStorage.setItem('tarvo.caisse.training', JSON.stringify({ token: 'training-token', supervisorName: 'Camille D.' }));
    try {
      plans['GET /fiscal-closures/daily/preview'] = { status: 200, body: preview() };
      const last = { id: 'z41', closure_number: 41, period_type: 'daily', business_date: '2026-03-01', ticket_count: 2, closed_by: null, closed_at: '2026-03-01T21:00:00Z', ht_cents: 0, vat_cents: 0, net_ttc_cents: 0 };
      plans['GET /fiscal-closures/daily'] = { status: 200, body: { rows: [last], closers: [], has_automatic: true, truncated: false } };
      const close = show();
      await waitFor(() => expect(close.disabled).toBe(false));
      expect(screen.getByTestId('daily-closure-next').textContent).toBe('n° ENT-000042');
      expect((await screen.findByTestId('daily-closure-last')).textContent).toBe('Z n°ENT-000041');
      fireEvent.click(close);
      expect(within(screen.getByTestId('closure-confirm')).getByText(/Ticket Z n°ENT-000042 · 3 tickets/)).toBeTruthy();
    } finally {
      sessionStorage.removeItem('tarvo.caisse.training');
    }
  });

  test('offers nothing to close when no entry came since the last closure', async () => {
    plans['GET /fiscal-closures/daily/preview'] = { status: 200, body: preview({ entries_covered: 0 }) };
    const close = show();
    await screen.findByText('Aucune écriture depuis la dernière clôture.');
    expect(close.disabled).toBe(true);
  });

  test('shows the preview’s failure and keeps the close shut', async () => {
    plans['GET /fiscal-closures/daily/preview'] = { status: 500, body: { message: 'Service indisponible' } };
    const close = show();
    await screen.findByText('Service indisponible');
    expect(close.disabled).toBe(true);
  });

  test('says a refused close failed and keeps the preview', async () => {
    plans['GET /fiscal-closures/daily/preview'] = { status: 200, body: preview() };
    plans['POST /fiscal-closures/daily/close'] = { status: 409, body: { message: 'CLOSURE_IN_PROGRESS' } };
    const close = show();
    await waitFor(() => expect(close.disabled).toBe(false));
    fireEvent.click(close);
    fireEvent.click(screen.getByTestId('closure-confirm-go'));
    await screen.findByText('Erreur lors de la clôture - réessayez');
    expect(close.disabled).toBe(false);
    expect(screen.getByTestId('daily-closure-next').textContent).toBe('n° 000042');
  });
});

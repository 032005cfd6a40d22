import { businessDayOf } from '@tarvo/caisse-core';
import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { LOOPBACK_OWNER_TOKEN, serveLoopbackForFile } from '../testing/loopback-for-file.ts';
import type { PlannedAnswer } from '../testing/loopback-service.ts';
import type { ClosureReport, ClosureRow } from './closure-types.ts';

// The list measures its body; the test document lays nothing out, so nothing is ever resized.
vi.stubGlobal('ResizeObserver', class {
  observe() {}
  unobserve() {}
  disconnect() {}
});
sessionStorage.setItem('jwt', LOOPBACK_OWNER_TOKEN);

await import('../i18n');
const { renderScreen } = await import('../testing/render-screen.tsx');
const { ClosuresScreen } = await import('./ClosuresScreen');
const { formatFragment } = await import('../navigation/routes.ts');
const { setMoneyContext, shopTimeZone } = await import('../money');

const row = (closure_number: number, business_date: string): ClosureRow => ({
  id: `z${closure_number}`, closure_number, period_type: 'daily', business_date, ticket_count: 2, closed_by: null,
  closed_at: `${business_date}T21:00:00Z`, ht_cents: 1_000, vat_cents: 200, net_ttc_cents: 1_200,
});
const report = (previous: number | null, next: number | null): ClosureReport => ({
  period_type: 'daily', business_date: '2026-03-02', sealed: true, closed_by: null, closed_at: '2026-03-02T21:00:00Z',
  period_start: '2026-03-02T00:00:00Z', period_end: '2026-03-02T23:59:59Z', previous_closure_number: previous, next_closure_number: next,
  figures: {
    net_ttc_cents: 1_200, ht_cents: 1_000, vat_cents: 200, ticket_count: 2, average_ticket_ttc_cents: 600, refunds_ttc_cents: 0, refund_count: 0,
    gross_sales_ttc_cents: 1_200, eco_part_ttc_cents: 0, stored_value_issued_cents: 0, exempt_turnover: [], vat_by_rate: [{ vat_rate: 20, ht_cents: 1_000, vat_cents: 200, ttc_cents: 1_200 }],
  },
  settlements: [{ method: 'cash', amount_cents: 1_200, count: null, schemes: [] }], settlement_regularisation: null, vat_regularisation: null,
  caution_kept: { total_cents: 0, indemnite_cents: 0, complement_prix_cents: 0 }, detail: null, inner_closures: [],
  seal: { entries_covered: 4, perpetual_previous_ttc_cents: 0, perpetual_total_ttc_cents: 1_200, entry_hash: 'ab12' },
});

let plans: Record<string, PlannedAnswer> = {};
const service = serveLoopbackForFile((request) => plans[request.path] ?? { status: 404, body: { message: 'NOT_FOUND' } });
beforeAll(() => {
  setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });
});
beforeEach(() => {
  plans = {
    'GET /fiscal-closures/daily': { status: 200, body: { rows: [row(1, '2026-01-15'), row(2, '2026-03-02'), row(3, '2026-04-09')], closers: [], has_automatic: true, truncated: false } },
  };
});

function show(route: Parameters<typeof formatFragment>[0], query: Record<string, string> = {}) {
  window.location.hash = formatFragment(route, query);
  renderScreen(<ClosuresScreen />);
}

describe('the closures screen', () => {
  // The list's rows are drawn by a virtual scroller the test document cannot lay out: the rows
  // themselves are checked in the browser.
  const listAsked = () => service.arrived.find((request) => request.path === 'GET /fiscal-closures/daily')?.url;
  test.each([
    [{ period: 'all-time' }, /^\/fiscal-closures\/daily$/],
    [{}, /^\/fiscal-closures\/daily\?from_day=\d{4}-\d\d-\d\d&to_day=\d{4}-\d\d-\d\d$/],
    [{ period: 'custom', from: '2026-02-01', to: '2026-02-28', closer: 'automatic' }, /^\/fiscal-closures\/daily\?from_day=2026-02-01&to_day=2026-02-28&closed_by=automatic$/],
  ])('asks the days of %j', async (query, url) => {
    show({ screen: 'clotures' }, query);
    await waitFor(() => expect(listAsked()).toMatch(url));
  });

  test('moves the report drawer to the next closure, the first one offering no previous', async () => {
    plans['GET /fiscal-closures/daily/1/report'] = { status: 200, body: report(null, 2) };
    plans['GET /fiscal-closures/daily/2/report'] = { status: 200, body: report(1, null) };
    show({ screen: 'clotures', closure: { periodType: 'daily', closureNumber: '1' } });
    const drawer = await screen.findByTestId('closure-report');
    const previous = () => within(drawer).getByTestId('closure-report-previous') as HTMLButtonElement;
    const next = () => within(screen.getByTestId('closure-report')).getByTestId('closure-report-next') as HTMLButtonElement;
    await waitFor(() => expect(next().disabled).toBe(false));
    expect(previous().disabled).toBe(true);
    expect(within(drawer).getByText(/Z n°000001/)).toBeTruthy();
    fireEvent.click(next());
    await waitFor(() => expect(within(screen.getByTestId('closure-report')).getByText(/Z n°000002/)).toBeTruthy());
    await waitFor(() => expect(next().disabled).toBe(true));
    expect(window.location.hash).toContain('closures/daily/2');
  });

  test('keeps the live report current: asked again every 30 s, its new figures shown', async () => {
    // Only the refresh's interval is faked: the answers still come over the loopback socket.
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    try {
      let net = 1_200;
      Object.defineProperty(plans, 'GET /fiscal-closures/daily/live', {
        get: () => ({ status: 200, body: { ...report(null, null), sealed: false, seal: null, figures: { ...report(null, null).figures, net_ttc_cents: net } } }),
        enumerable: true,
        configurable: true,
      });
      const asked = () => service.arrived.filter((request) => request.path === 'GET /fiscal-closures/daily/live').length;
      show({ screen: 'clotures', closure: 'live' });
      const drawer = await screen.findByTestId('closure-report');
      await waitFor(() => expect(within(drawer).getAllByText(/12,00/).length).toBeGreaterThan(0));
      net = 4_500;
      vi.advanceTimersByTime(29_000);
      expect(asked()).toBe(1);
      vi.advanceTimersByTime(1_000);
      await waitFor(() => expect(within(drawer).getAllByText(/45,00/).length).toBeGreaterThan(0));
      expect(asked()).toBe(2);
    } finally {
      vi.useRealTimers();
    }
  });

  test('tells a detail that no longer matches its seal apart from another failure', async () => {
    plans['GET /fiscal-closures/daily/3/report'] = { status: 409, body: { message: 'CLOSURE_REPORT_MISMATCH' } };
    show({ screen: 'clotures', closure: { periodType: 'daily', closureNumber: '3' } });
    expect(await screen.findByText(/ne correspond pas aux montants scellés/)).toBeTruthy();
  });

  test('opens a closure a month includes in a second drawer over the month’s', async () => {
    plans['GET /fiscal-closures/monthly'] = { status: 200, body: { rows: [], closers: [], has_automatic: false, truncated: false } };
    plans['GET /fiscal-closures/monthly/preview'] = { status: 200, body: { closure_number: 2, entries_covered: 0 } };
    plans['GET /fiscal-closures/monthly/1/report'] = {
      status: 200,
      body: { ...report(null, null), period_type: 'monthly', inner_closures: [{ closure_number: 2, business_date: '2026-03-02', ticket_count: 2, net_ttc_cents: 1_200 }] },
    };
    plans['GET /fiscal-closures/daily/2/report'] = { status: 200, body: report(1, null) };
    show({ screen: 'clotures', closure: { periodType: 'monthly', closureNumber: '1' } }, { scope: 'monthly' });
    fireEvent.click(await screen.findByTestId('closure-report-inner-open'));
    await waitFor(() => expect(screen.getAllByTestId('closure-report')).toHaveLength(2));
    expect(await screen.findByText(/^Z n°000002 ·/)).toBeTruthy();
    expect(window.location.hash).toContain('closures/monthly/1');
  });

  test('the accounting export opens for an exporter over the period shown, as two days', async () => {
    plans['GET /users/me'] = { status: 200, body: { id: 'u1', role: 'operator', permissions: { can_view_journal: true, can_export_journal: true }, name: 'Camille D.', locale: 'fr' } };
    plans['GET /accounting/export/formats'] = { status: 200, body: [] };
    show({ screen: 'clotures' }, { period: 'custom', from: '2026-02-01', to: '2026-02-28' });
    fireEvent.click(await screen.findByTestId('closures-accounting-export'));
    expect(within(screen.getByTestId('accounting-export')).getByText('Du 01/02/2026 au 28/02/2026')).toBeTruthy();
    await waitFor(() => expect(service.arrived.find((request) => request.path === 'GET /accounting/ventilation')?.url).toBe('/accounting/ventilation?from_day=2026-02-01&to_day=2026-02-28'));
  });

  test('the archive opens for an exporter over the period shown, and over today for all time', async () => {
    plans['GET /users/me'] = { status: 200, body: { id: 'u1', role: 'operator', permissions: { can_view_journal: true, can_export_journal: true }, name: 'Camille D.', locale: 'fr' } };
    plans['GET /archive/exports'] = { status: 200, body: { rows: [], total: 0, page: 1, page_size: 10 } };
    const days = () => [screen.getByTestId('archive-start'), screen.getByTestId('archive-end')].map((field) => (field as HTMLInputElement).value);
    show({ screen: 'clotures' }, { period: 'custom', from: '2026-02-01', to: '2026-02-28' });
    fireEvent.click(await screen.findByTestId('closures-archive'));
    expect(within(screen.getByTestId('archive-dialog')).getByText('Export signé des journaux et clôtures, exploitable en cas de contrôle.')).toBeTruthy();
    expect(days()).toEqual(['2026-02-01', '2026-02-28']);
    cleanup();
    show({ screen: 'clotures' }, { period: 'all-time' });
    fireEvent.click(await screen.findByTestId('closures-archive'));
    const today = businessDayOf(new Date(), shopTimeZone());
    expect(days()).toEqual([today, today]);
  });

  test('offers no accounting export without the right to export the journal', async () => {
    plans['GET /users/me'] = { status: 200, body: { id: 'u1', role: 'operator', permissions: { can_view_journal: true }, name: 'Camille D.', locale: 'fr' } };
    show({ screen: 'clotures' });
    await waitFor(() => expect(service.arrived.some((request) => request.path === 'GET /users/me')).toBe(true));
    await screen.findByTestId('closures-live');
    expect(screen.queryByTestId('closures-accounting-export')).toBeNull();
    expect(screen.queryByTestId('closures-archive')).toBeNull();
  });

  test('the markings route opens the markings dialog for an exporter, and closing it returns to the list', async () => {
    plans['GET /users/me'] = { status: 200, body: { id: 'u1', role: 'operator', permissions: { can_view_journal: true, can_export_journal: true }, name: 'Camille D.', locale: 'fr' } };
    plans['GET /engraving/to-declare'] = { status: 200, body: { rows: [], has_more: false } };
    plans['GET /engraving/to-declare/count'] = { status: 200, body: { count: 0 } };
    show({ screen: 'clotures' });
    fireEvent.click(await screen.findByTestId('closures-markings'));
    await waitFor(() => expect(window.location.hash).toBe(formatFragment({ screen: 'clotures', view: 'markings' })));
    const dialog = await screen.findByTestId('markings-dialog');
    expect(await within(dialog).findByText('Aucun marquage à déclarer.')).toBeTruthy();
    fireEvent.keyDown(dialog, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByTestId('markings-dialog')).toBeNull());
    expect(window.location.hash).toBe(formatFragment({ screen: 'clotures' }));
  });

  test('the markings route opens nothing without the right to export the journal', async () => {
    plans['GET /users/me'] = { status: 200, body: { id: 'u1', role: 'operator', permissions: { can_view_journal: true }, name: 'Camille D.', locale: 'fr' } };
    show({ screen: 'clotures', view: 'markings' });
    await screen.findByTestId('closures-live');
    await waitFor(() => expect(service.arrived.some((request) => request.path === 'GET /users/me')).toBe(true));
    expect(screen.queryByTestId('markings-dialog')).toBeNull();
    expect(screen.queryByTestId('closures-markings')).toBeNull();
  });

  test('seals a month once, however often it is confirmed, and offers nothing when nothing is left', async () => {
    const preview = (entries: number) => ({ ...{ closure_number: 3, entries_covered: entries, ticket_count: 9, refund_count: 0, open_session_count: 0, net_ttc_cents: 9_000 } });
    let previews = [preview(4), preview(0)];
    plans['GET /fiscal-closures/monthly'] = { status: 200, body: { rows: [], closers: [], has_automatic: false, truncated: false } };
    Object.defineProperty(plans, 'GET /fiscal-closures/monthly/preview', { get: () => ({ status: 200, body: previews.length > 1 ? previews.shift() : previews[0] }), enumerable: true, configurable: true });
    plans['POST /fiscal-closures/monthly/close'] = { status: 201, body: { closure_number: 3 }, delayMs: 150 };
    plans['GET /users/me'] = { status: 200, body: { id: 'owner', role: 'owner', permissions: { can_view_journal: true, can_close_z: true }, name: 'Camille D.', locale: 'fr' } };
    show({ screen: 'clotures' }, { scope: 'monthly' });
    const seal = await screen.findByTestId('closures-seal');
    await waitFor(() => expect((seal as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(seal);
    expect(screen.getByText(/Récapitulatif mensuel n°000003 · 9 tickets/)).toBeTruthy();
    const go = screen.getByTestId('closure-confirm-go');
    fireEvent.click(go);
    fireEvent.click(go);
    await screen.findByText('Clôture effectuée ✓');
    await screen.findByText('Rien à clôturer depuis la dernière clôture');
    expect((seal as HTMLButtonElement).disabled).toBe(true);
    expect(service.arrived.filter((request) => request.path === 'POST /fiscal-closures/monthly/close')).toHaveLength(1);
    previews = [];
  });
});

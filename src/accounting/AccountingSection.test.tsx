import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterAll, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { startLoopbackService, type PlannedAnswer } from '../testing/loopback-service.ts';
import { MAPPING } from './testing/mapping-fixture.ts';

const server = vi.hoisted(() => ({ base: '' }));
vi.mock('../services/api-base.ts', () => ({
  get apiBase() {
    return server.base;
  },
}));
sessionStorage.setItem('jwt', `h.${btoa(JSON.stringify({ sub: 'owner', establishmentId: 'shop', iat: 1, exp: 4_000_000_000 }))}.s`);

await import('../i18n');
const { AccountingSection } = await import('./AccountingSection');
const { SettingsSaveScope } = await import('../settings/page-save');
const { NavigationProvider } = await import('../shell/navigation-state');
const { formatFragment } = await import('../navigation/routes.ts');

let plans: Record<string, PlannedAnswer> = {};
let service: Awaited<ReturnType<typeof startLoopbackService>>;
beforeAll(async () => {
  service = await startLoopbackService((request) => plans[request.path] ?? { status: 404 });
  server.base = service.url;
});
afterAll(() => service.close());
beforeEach(() => {
  service.arrived.length = 0;
  plans = { 'GET /accounting/mapping': { status: 200, body: MAPPING } };
});

export function showSection(card?: string) {
  window.location.hash = formatFragment({ screen: 'settings', section: 'accounting', ...(card ? { card } : {}) }, {});
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <NavigationProvider access={null}>
        <SettingsSaveScope>
          <AccountingSection />
        </SettingsSaveScope>
      </NavigationProvider>
    </QueryClientProvider>,
  );
}
const sent = (method: string, path: string) => service.arrived.filter((request) => request.path === `${method} ${path}`).map((request) => JSON.parse(request.body) as unknown);
const type = (testId: string, value: string) => fireEvent.change(screen.getByTestId(testId), { target: { value } });
const save = () => fireEvent.click(screen.getByTestId('settings-save-bar-save'));

describe('the accounting section', () => {
  test('the address opens the accountant tab, and the chart tab comes back to the chart', async () => {
    showSection('accountant');
    expect(screen.getByTestId('accounting-accountant-tab')).toBeTruthy();
    fireEvent.click(screen.getByTestId('accounting-tab-chart'));
    await screen.findByTestId('accounting-journal');
    expect(window.location.hash).not.toContain('accountant');
    fireEvent.click(screen.getByTestId('accounting-tab-accountant'));
    await waitFor(() => expect(window.location.hash).toContain('accounting/accountant'));
  });

  test('the journal card saves its three fields together, trimmed, and adopts the reply', async () => {
    plans['PUT /accounting/mapping'] = { status: 200, body: { journal_code: 'VTE', journal_label: 'Ventes boutique', default_revenue_account: '7071' } };
    showSection();
    await screen.findByTestId('accounting-journal');
    type('accounting-journal_code', ' vte ');
    type('accounting-journal_label', 'Ventes boutique ');
    save();
    await waitFor(() => expect(sent('PUT', '/accounting/mapping')).toEqual([{ journal_code: 'vte', journal_label: 'Ventes boutique', default_revenue_account: '707' }]));
    await waitFor(() => expect((screen.getByTestId('accounting-journal_code') as HTMLInputElement).value).toBe('VTE'));
    expect((screen.getByTestId('accounting-default_revenue_account') as HTMLInputElement).value).toBe('7071');
    expect(screen.queryByTestId('settings-save-bar')).toBeNull();
  });

  test('a refused save keeps the draft and says so', async () => {
    plans['PUT /accounting/mapping'] = { status: 500, body: { message: 'boom' } };
    showSection();
    await screen.findByTestId('accounting-journal');
    type('accounting-journal_code', 'VT');
    save();
    await screen.findByText('Les comptes n’ont pas pu être enregistrés.');
    expect((screen.getByTestId('accounting-journal_code') as HTMLInputElement).value).toBe('VT');
  });
});

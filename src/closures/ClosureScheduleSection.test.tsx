import { fireEvent, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, test } from 'vitest';
import { LOOPBACK_OWNER_TOKEN, serveLoopbackForFile } from '../testing/loopback-for-file.ts';
import type { PlannedAnswer } from '../testing/loopback-service.ts';

sessionStorage.setItem('jwt', LOOPBACK_OWNER_TOKEN);

await import('../i18n');
const { renderSettingsSection } = await import('../settings/testing/render-section.tsx');
const { ClosureScheduleSection } = await import('./ClosureScheduleSection');

const LOADED = { closing_hour: 21, fiscal_year_start_month: 4, auto_daily_close: true, timezone: 'Europe/Paris' };
let plans: Record<string, PlannedAnswer> = {};
const service = serveLoopbackForFile((request) => plans[request.path] ?? { status: 404 });
beforeEach(() => {
  plans = { 'GET /establishments/me/closure-schedule': { status: 200, body: LOADED } };
});

function show() {
  renderSettingsSection(<ClosureScheduleSection />);
}
const auto = () => screen.getByTestId('closure-schedule-auto');

describe('the closure schedule', () => {
  test('shows the loaded values, and saves all three fields once one changed', async () => {
    plans['PUT /establishments/me/closure-schedule'] = { status: 200, body: { ...LOADED, auto_daily_close: false } };
    show();
    await screen.findByText(/Europe\/Paris/);
    expect(screen.getByTestId('closure-schedule-hour').textContent).toContain('21 h 00');
    expect(screen.getByTestId('closure-schedule-month').textContent).toContain('Avril');
    expect(screen.queryByTestId('settings-save-bar')).toBeNull();
    fireEvent.click(auto());
    fireEvent.click(await screen.findByTestId('settings-save-bar-save'));
    await waitFor(() => expect(screen.queryByTestId('settings-save-bar')).toBeNull());
    const sent = service.arrived.find((request) => request.path === 'PUT /establishments/me/closure-schedule');
    expect(JSON.parse(sent!.body)).toEqual({ closing_hour: 21, fiscal_year_start_month: 4, auto_daily_close: false });
    expect(auto().getAttribute('aria-checked')).toBe('false');
  });

  test('puts the loaded values back when the save is refused, and says so', async () => {
    plans['PUT /establishments/me/closure-schedule'] = { status: 400, body: { message: 'INVALID_CLOSURE_SCHEDULE' } };
    show();
    await screen.findByText(/Europe\/Paris/);
    fireEvent.click(auto());
    expect(auto().getAttribute('aria-checked')).toBe('false');
    fireEvent.click(await screen.findByTestId('settings-save-bar-save'));
    await screen.findByText('Les réglages de clôture n\'ont pas pu être enregistrés.');
    expect(auto().getAttribute('aria-checked')).toBe('true');
  });
});

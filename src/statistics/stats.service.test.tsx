import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { expect, test, vi } from 'vitest';
import { serveStandinForFile } from '../testing/standin-for-file.ts';
import type { PeriodValue } from '../list-view/period.ts';

// The statistics calls against a real stand-in on loopback, viewed by an operator who may look
// back 30 days and may not see purchase prices.
let clock = new Date();
const standin = await serveStandinForFile({ now: () => clock });
const operator = standin.addUser('operator', { can_view_stats: true });
const token = standin.token({ sub: operator });
sessionStorage.setItem('jwt', token);
const { adopt } = await import('../services/session.service.ts');
adopt(token, 'fr');
const { breakdownCall, operatorsCall, StatsScopeError, statsForExport, summaryCall, useStatsPair } = await import('./stats.service.ts');

const till = standin.addRegister('Comptoir');
const post = async (path: string, body: unknown) => {
  const reply = await standin.request(path, { method: 'POST', token: standin.token(), headers: { 'X-Register': till.token }, body: JSON.stringify(body) });
  expect(reply.status).toBeLessThan(300);
  return (await reply.json()) as { id: string };
};
await post('/sessions/open', { opening_float_cents: 0 });
const article = await post('/products', { type: 'consumable', name: 'Gourde', price_cents: 1200, vat_rate: 20, purchase_price_cents: 500 });
const sellOn = async (at: string) => {
  clock = new Date(at);
  await post('/sales', { lines: [{ product_id: article.id, product_name: 'Gourde', quantity: 1, unit_ttc_cents: 1200, vat_rate: 20 }], payments: [{ method: 'card', amount_cents: 1200 }], idempotency_key: crypto.randomUUID() });
};
await sellOn('2026-12-10T10:00:00Z');
await sellOn('2026-12-11T10:00:00Z');
await sellOn('2026-12-11T11:00:00Z');
clock = new Date('2026-12-27T10:00:00Z');

const days = (from: string, to: string): PeriodValue => ({ from, to, preset: 'custom' });
const lastYear = days('2025-01-01', '2025-12-31');
const PARIS_BOUNDS = { from: new Date('2026-12-09T23:00:00.000Z'), to: new Date('2026-12-10T22:59:59.999Z') };

test.for<[string, () => Promise<unknown>, RegExp | typeof StatsScopeError]>([
  ['a window beyond the look-back is a scope refusal', () => summaryCall.fetch({ from: new Date('2025-01-01T00:00:00Z'), to: new Date('2025-12-31T00:00:00Z') }), StatsScopeError],
  ['the team call refused the same way', () => operatorsCall.fetch({ from: new Date('2025-01-01T00:00:00Z'), to: new Date('2025-12-31T00:00:00Z') }), StatsScopeError],
  ['another refusal reads as the service wrote it', () => breakdownCall('colour' as never).fetch(PARIS_BOUNDS), /^INVALID_BY$/],
  ['the team calls tell only the status', () => operatorsCall.fetch({ from: PARIS_BOUNDS.to, to: PARIS_BOUNDS.from }), /^HTTP 400$/],
])('%s', async ([, call, expected]) => {
  await expect(call()).rejects.toThrow(expected);
});

test('the answers hold no margin for a viewer who may not see purchase prices', async () => {
  expect(await summaryCall.fetch(PARIS_BOUNDS)).toMatchObject({ revenue_ttc_cents: 1200, margin_ht_cents: null });
});

function wrapper(client: QueryClient) {
  return ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
}

test('a new window keeps the old figures, marked stale, until its own arrive; a refused comparison is told apart', async () => {
  const client = new QueryClient();
  const { result, rerender } = renderHook(({ window, comparison }) => useStatsPair(summaryCall, window, comparison), {
    wrapper: wrapper(client),
    initialProps: { window: days('2026-12-10', '2026-12-10'), comparison: lastYear as PeriodValue | null },
  });
  await waitFor(() => expect(result.current.current.data?.ticket_count).toBe(1));
  await waitFor(() => expect(result.current.comparison?.scopeRefused).toBe(true));
  expect(result.current.comparison).toMatchObject({ data: undefined, error: null });

  rerender({ window: days('2026-12-11', '2026-12-11'), comparison: null });
  expect(result.current.current).toMatchObject({ stale: true, data: { ticket_count: 1 } });
  expect(result.current.comparison).toBeNull();
  await waitFor(() => expect(result.current.current).toMatchObject({ stale: false, data: { ticket_count: 2 } }));
});

test('an export reuses an answer younger than a minute', async () => {
  const client = new QueryClient();
  const calls = vi.spyOn(globalThis, 'fetch');
  vi.useFakeTimers({ toFake: ['Date'] });
  try {
    const window = days('2026-12-10', '2026-12-11');
    await statsForExport(client, summaryCall, token, window, 'Europe/Paris');
    vi.advanceTimersByTime(59_000);
    expect(await statsForExport(client, summaryCall, token, window, 'Europe/Paris')).toMatchObject({ ticket_count: 3 });
    expect(calls).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(2_000);
    await statsForExport(client, summaryCall, token, window, 'Europe/Paris');
    expect(calls).toHaveBeenCalledTimes(2);
  } finally {
    vi.useRealTimers();
    calls.mockRestore();
  }
});

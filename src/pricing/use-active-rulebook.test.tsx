import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterAll, beforeAll, expect, test, vi } from 'vitest';
import { startStandin, type RunningStandin } from '../../standin/src/testing/fixture.ts';

const service = vi.hoisted(() => ({ url: '' }));
vi.mock('../services/api-base.ts', () => ({
  get apiBase() {
    return service.url;
  },
}));

let standin: RunningStandin;
beforeAll(async () => {
  standin = await startStandin();
  service.url = standin.url;
  sessionStorage.setItem('jwt', standin.token());
});
afterAll(() => standin.close());

test('reads the shop’s rulebook from the service, again when the window is shown and on its period', async () => {
  const token = standin.token();
  const body = {
    label: 'Promo',
    priority: 0,
    active: true,
    phase: 'competing',
    definition: { scope: { kind: 'catalogue' }, conditions: [], ladder: { measure: 'quantity', grouping: 'article', steps: [{ from: 1, effect: { kind: 'percent_off', params: { basisPoints: 1000 } } }] } },
  };
  const created = await standin.request(`/establishments/${standin.shop.establishmentId}/price-rules`, { method: 'POST', token, body: JSON.stringify(body) });
  expect(created.status).toBe(201);

  // The session store reads the signed-in token when it loads: load it once the token is there.
  const { useActiveRulebook } = await import('./use-active-rulebook.ts');
  const { RULEBOOK_REFRESH_EVERY_MS } = await import('./rulebook.ts');
  const sent = vi.spyOn(globalThis, 'fetch');
  // Timers run with the clock but can be moved on; the service answers in real time.
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'], shouldAdvanceTime: true });
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  const first = renderHook(() => useActiveRulebook(), { wrapper });
  const second = renderHook(() => useActiveRulebook(), { wrapper });
  await waitFor(() => expect(first.result.current?.versions).toHaveLength(1));
  expect(second.result.current).toBe(first.result.current);
  const reads = () => sent.mock.calls.filter(([url]) => String(url).endsWith('/price-rules/active')).length;
  expect(reads()).toBe(1);

  await act(async () => {
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await waitFor(() => expect(reads()).toBe(2));

  // Fifteen minutes after the last answer, both holders refresh at once: one more request.
  await act(async () => {
    vi.advanceTimersByTime(RULEBOOK_REFRESH_EVERY_MS - 10_000);
  });
  expect(reads()).toBe(2);
  await act(async () => {
    vi.advanceTimersByTime(10_000);
  });
  await waitFor(() => expect(reads()).toBe(3));
  await waitFor(() => expect(client.isFetching()).toBe(0));
  expect(reads()).toBe(3);
  vi.useRealTimers();
  first.unmount();
  second.unmount();
  sent.mockRestore();
});

import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import type { ProductRecord } from '@tarvo/caisse-core';
import type { ReactNode } from 'react';
import { afterAll, beforeAll, beforeEach, expect, test, vi } from 'vitest';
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
beforeEach(() => {
  standin.db.exec('DELETE FROM price_rule_versions; DELETE FROM price_rules;');
});

const percentOff = (basisPoints: number) => ({ kind: 'percent_off', params: { basisPoints } });

async function postRule(label: string, scope: unknown, steps: { from: number; effect: unknown }[]) {
  const body = { label, priority: 0, active: true, phase: 'competing', definition: { scope, conditions: [], ladder: { measure: 'quantity', grouping: 'article', steps } } };
  const created = await standin.request(`/establishments/${standin.shop.establishmentId}/price-rules`, { method: 'POST', token: standin.token(), body: JSON.stringify(body) });
  expect(created.status).toBe(201);
}

test('reads the shop’s rulebook from the service, again when the window is shown and on its period', async () => {
  await postRule('Promo', { kind: 'catalogue' }, [{ from: 1, effect: percentOff(1000) }]);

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

const article = (id: string, fields: Partial<ProductRecord>) =>
  ({ id, type: 'consumable', name: id, price_cents: 10_000, eco_part_ttc_cents: 0, gpc_category_id: null, brand: null, variants: [], pack: null, ...fields }) as ProductRecord;

test('hands the catalogue and the till their rule prices from the service’s active rulebook', async () => {
  await postRule('Vélos -10 %', { kind: 'brands', brandIds: ['velo'] }, [{ from: 1, effect: percentOff(1000) }, { from: 3, effect: percentOff(2000) }]);

  // The session and money stores read their state when they load: load them once it is there.
  const { setActiveCurrency } = await import('../money/money.ts');
  const { queryKey } = await import('../services/query-keys.ts');
  const { useRulePricing } = await import('./use-rule-pricing.ts');
  setActiveCurrency('EUR');
  const bike = article('bike', { brand: 'Velo', price_cents: 50_000, eco_part_ttc_cents: 150 });
  const tube = article('tube', { price_cents: 800 });
  const client = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: Infinity } } });
  client.setQueryData(queryKey('products', sessionStorage.getItem('jwt')), [bike, tube]);
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  const { result } = renderHook(() => useRulePricing(), { wrapper });
  await waitFor(() => expect(result.current.rulebook?.versions).toHaveLength(1));

  expect(result.current.displayPrice(bike)).toMatchObject({ unitTtcCents: 150 + 44_865, label: 'Vélos -10 %', from: false });
  expect(result.current.displayPrice(tube)).toMatchObject({ unitTtcCents: 800, label: null });
  const lines = result.current.priceTicket(
    [
      { product: bike, quantity: 2, unit_ttc_cents: 50_000 },
      { product: tube, quantity: 1, unit_ttc_cents: 800 },
    ],
    null,
  );
  expect(lines).toMatchObject([
    { unit_ttc_cents: 150 + 44_865, rulePrice: { label: 'Vélos -10 %', listUnitTtcCents: 50_000, stepFrom: 1 }, nudge: { missing: 1, unitTtcCents: 150 + 39_880, step: { kind: 'percent', value: 2000 } } },
    { unit_ttc_cents: 800, rulePrice: null, nudge: null },
  ]);
});

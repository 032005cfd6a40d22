import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import type { ProductRecord } from '@tarvo/caisse-core';
import { renderHook, waitFor } from '@testing-library/react';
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

const article = (id: string, fields: Partial<ProductRecord>) =>
  ({ id, type: 'consumable', name: id, price_cents: 10_000, eco_part_ttc_cents: 0, gpc_category_id: null, brand: null, variants: [], pack: null, ...fields }) as ProductRecord;

test('hands the catalogue and the till their rule prices from the service’s active rulebook', async () => {
  const token = standin.token();
  const offer = {
    label: 'Vélos -10 %',
    priority: 0,
    active: true,
    phase: 'competing',
    definition: {
      scope: { kind: 'brands', brandIds: ['velo'] },
      conditions: [],
      ladder: { measure: 'quantity', grouping: 'article', steps: [{ from: 1, effect: { kind: 'percent_off', params: { basisPoints: 1000 } } }, { from: 3, effect: { kind: 'percent_off', params: { basisPoints: 2000 } } }] },
    },
  };
  const created = await standin.request(`/establishments/${standin.shop.establishmentId}/price-rules`, { method: 'POST', token, body: JSON.stringify(offer) });
  expect(created.status).toBe(201);

  // The session and money stores read their state when they load: load them once it is there.
  const { setActiveCurrency } = await import('../money/money.ts');
  const { queryKey } = await import('../services/query-keys.ts');
  const { useRulePricing } = await import('./use-rule-pricing.ts');
  setActiveCurrency('EUR');
  const bike = article('bike', { brand: 'Velo', price_cents: 50_000, eco_part_ttc_cents: 150 });
  const tube = article('tube', { price_cents: 800 });
  const client = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: Infinity } } });
  client.setQueryData(queryKey('products', token), [bike, tube]);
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

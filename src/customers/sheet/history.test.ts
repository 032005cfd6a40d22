import { describe, expect, it } from 'vitest';
import { holdingsPage, periodOf, START_CONTROLS, type TabControls } from './history.ts';

// Twenty vouchers, one a day from 1 March, the balance growing with the day.
const vouchers = Array.from({ length: 20 }, (_, index) => ({
  id: `v${index + 1}`,
  issued_at: new Date(Date.UTC(2026, 2, index + 1, 10)).toISOString(),
  balance_cents: (index + 1) * 100,
}));
const ids = (controls: Partial<TabControls>) => holdingsPage(vouchers, { ...START_CONTROLS, ...controls }).rows.map((row) => row.id);

describe('a whole history list, as a tab shows it', () => {
  it('pages of 15, newest first, the total counted over the period', () => {
    expect(ids({})).toEqual(vouchers.slice(5).reverse().map((row) => row.id));
    expect(ids({ page: 2 })).toEqual(['v5', 'v4', 'v3', 'v2', 'v1']);
    expect(holdingsPage(vouchers, START_CONTROLS).total).toBe(20);
  });

  it.each([
    ['oldest', ['v1', 'v2', 'v3']],
    ['largest', ['v20', 'v19', 'v18']],
    ['smallest', ['v1', 'v2', 'v3']],
  ])('sorts %s', (orderId, first) => expect(ids({ orderId }).slice(0, 3)).toEqual(first));

  it('keeps the days of the period, the last one whole', () => {
    const range = { preset: 'custom' as const, from: '2026-03-05', to: '2026-03-07' };
    expect(ids({ range, orderId: 'oldest' })).toEqual(['v5', 'v6', 'v7']);
    expect(periodOf({ preset: 'all-time', from: '2026-01-01', to: '2026-12-31' })).toEqual({ from: null, to: null });
  });
});

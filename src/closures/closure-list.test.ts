import { describe, expect, it } from 'vitest';
import { searchClosures, sortClosures, type RowTexts } from './closure-list.ts';
import type { ClosureRow } from './closure-types.ts';

const row = (closure_number: number, business_date: string, amounts: Partial<ClosureRow> = {}): ClosureRow => ({
  id: `c${closure_number}`,
  closure_number,
  period_type: 'daily',
  business_date,
  ticket_count: 1,
  closed_by: null,
  closed_at: `${business_date}T22:00:00Z`,
  ht_cents: 0,
  vat_cents: 0,
  net_ttc_cents: 0,
  ...amounts,
});

const MONTHS = ['janvier', 'février', 'mars', 'avril'];
const texts = (closure: ClosureRow): RowTexts => {
  const [year, month, day] = closure.business_date.split('-');
  return { date: `${day}/${month}/${year}`, title: `Jeudi ${Number(day)} ${MONTHS[Number(month) - 1]} ${year}` };
};
const rows = [row(12, '2026-01-15'), row(13, '2026-03-02'), row(120, '2026-04-09')];
const found = (query: string, inTraining = false) => {
  const result = searchClosures(rows, query, texts, inTraining);
  return result.refused ? 'refused' : result.rows.map((closure) => closure.closure_number);
};

describe('the closures search', () => {
  it.each([
    ['', [12, 13, 120]],
    ['   ', [12, 13, 120]],
    // Letters only: no digit to look for, so only the titles answer.
    ['mars', [13]],
    ['MARS', [13]],
    ['juin', []],
    ['12', [12, 120]],
    ['000120', [120]],
    ['Z n°13', [13]],
    ['02/03', [13]],
    ['09/04/2026', [120]],
  ] as const)('finds %j in %j', (query, numbers) => {
    expect(found(query)).toEqual(numbers);
  });

  it('refuses a training document number outside training only', () => {
    expect(found('ENT-000012')).toBe('refused');
    expect(found('ent-12')).toBe('refused');
    expect(found('ENT-000012', true)).toEqual([12]);
  });
});

describe('the closures order', () => {
  const amounts = [row(1, '2026-01-01', { ht_cents: 500, vat_cents: 20, net_ttc_cents: 520 }), row(2, '2026-01-02', { ht_cents: 100, vat_cents: 20, net_ttc_cents: 120 }), row(3, '2026-01-03', { ht_cents: 500, vat_cents: 5, net_ttc_cents: 505 })];
  it.each([
    [{ key: 'closure', dir: 'desc' }, [3, 2, 1]],
    [{ key: 'closure', dir: 'asc' }, [1, 2, 3]],
    [{ key: 'ht', dir: 'asc' }, [2, 3, 1]],
    [{ key: 'ht', dir: 'desc' }, [3, 1, 2]],
    [{ key: 'vat', dir: 'desc' }, [2, 1, 3]],
    [{ key: 'ttc', dir: 'asc' }, [2, 3, 1]],
  ] as const)('sorts by %j, ties newest first', (sort, numbers) => {
    expect(sortClosures(amounts, sort).map((closure) => closure.closure_number)).toEqual(numbers);
  });
});

import { describe, expect, it } from 'vitest';
import { rememberPeriod } from '../list-view/period.ts';
import { closureListPath } from './closures.api.ts';
import { readClosuresQuery, writeClosuresQuery } from './closures-query.ts';

const NOW = new Date('2026-03-20T10:00:00Z');
const read = (query: Record<string, string>) => readClosuresQuery(query, NOW, 'Europe/Paris');

describe('the closures address query', () => {
  it('reads an empty query as the defaults and writes them back as nothing', () => {
    const value = read({});
    expect(value).toEqual({
      q: '',
      scope: 'daily',
      closer: null,
      sort: { key: 'closure', dir: 'desc' },
      period: { preset: 'last-30-days', from: '2026-02-19', to: '2026-03-20' },
    });
    expect(Object.values(writeClosuresQuery(value)).every((pair) => pair === null)).toBe(true);
  });

  it('round-trips what it writes', () => {
    const query = { q: 'mars', scope: 'monthly', closer: 'automatic', sort: 'ttc', period: 'custom', from: '2026-01-01', to: '2026-01-31' };
    const value = read(query);
    expect(value.sort).toEqual({ key: 'ttc', dir: 'asc' });
    expect(writeClosuresQuery(value)).toEqual(query);
    expect(writeClosuresQuery({ ...value, sort: { key: 'vat', dir: 'desc' } }).sort).toBe('-vat');
  });

  it('takes the period last chosen on the screen when the address names none', () => {
    rememberPeriod('closures', { preset: 'custom', from: '2026-01-05', to: '2026-01-09' });
    expect(read({}).period).toEqual({ preset: 'custom', from: '2026-01-05', to: '2026-01-09' });
    expect(read({ period: 'all-time' }).period.preset).toBe('all-time');
    rememberPeriod('closures', { preset: 'last-30-days', from: '2026-02-19', to: '2026-03-20' });
  });

  it.each([
    [{ scope: 'weekly' }, 'scope', 'daily'],
    [{ sort: 'name' }, 'sort', { key: 'closure', dir: 'desc' }],
    [{ sort: '--ht' }, 'sort', { key: 'closure', dir: 'desc' }],
    [{ closer: '../users' }, 'closer', null],
    [{ closer: 'x'.repeat(65) }, 'closer', null],
    [{ period: 'custom', from: '2026-02-10', to: '2026-02-01' }, 'period', { preset: 'last-30-days', from: '2026-02-19', to: '2026-03-20' }],
  ] as const)('leaves out %j', (query, field, expected) => {
    expect(read(query)[field]).toEqual(expected);
  });
});

describe('the closures list address', () => {
  it('sends the period and the closer for days only, and no bounds for all time', () => {
    const filter = { days: { from: '2026-02-01', to: '2026-02-28' }, closer: 'u-1' };
    expect(closureListPath('daily', filter)).toBe('/fiscal-closures/daily?from_day=2026-02-01&to_day=2026-02-28&closed_by=u-1');
    expect(closureListPath('daily', { days: null, closer: null })).toBe('/fiscal-closures/daily');
    expect(closureListPath('monthly', filter)).toBe('/fiscal-closures/monthly');
  });
});

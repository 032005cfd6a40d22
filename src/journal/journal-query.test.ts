import { describe, expect, it } from 'vitest';
import { activeFilterCount, journalFiltersOf, journalQuery, noJournalFilters } from './journal-query';

const now = new Date('2026-03-11T10:00:00Z');
const zone = 'Europe/Paris';
const today = { from: '2026-03-11', to: '2026-03-11', preset: 'today' as const };

describe('the journal address query', () => {
  it('writes only what differs from the defaults and reads it back', () => {
    expect(journalQuery(noJournalFilters(today))).toEqual({});
    const state = {
      channel: 'online' as const,
      kinds: new Set(['tarvo', 'sale'] as const),
      methods: new Set(['local_currency:eusko', 'cash']),
      operatorId: 'u-1',
      registerId: 'r_2',
      range: { from: '2026-02-01', to: '2026-02-14', preset: 'custom' as const },
    };
    const query = journalQuery(state);
    expect(query).toEqual({ channel: 'online', kind: 'sale,tarvo', method: 'cash,local_currency:eusko', operator: 'u-1', register: 'r_2', period: 'custom', from: '2026-02-01', to: '2026-02-14' });
    expect(journalFiltersOf(query, now, zone)).toEqual(state);
    expect(activeFilterCount(state)).toBe(5);
  });

  it.each([
    ['an unknown channel', { channel: 'web' }, { channel: 'all' }],
    ['unknown kinds', { kind: 'sale,gift,,avoir' }, { kinds: new Set(['sale', 'avoir']) }],
    ['a method with a forbidden character', { method: `cash,CARD,a b,x,${'m'.repeat(65)}` }, { methods: new Set(['cash', 'x']) }],
    ['an operator id with a quote', { operator: "u' OR 1" }, { operatorId: '' }],
    ['a register id too long', { register: 'r'.repeat(65) }, { registerId: '' }],
    ['a custom period out of order', { period: 'custom', from: '2026-03-10', to: '2026-03-01' }, { range: today }],
    ['a custom day that does not exist', { period: 'custom', from: '2026-02-30', to: '2026-03-01' }, { range: today }],
    ['a preset the journal does not offer', { period: 'last-30-days' }, { range: today }],
    ['a calendar preset', { period: 'last-week' }, { range: { from: '2026-03-02', to: '2026-03-08', preset: 'last-week' } }],
  ])('reads %s defensively', (_name, query, expected) => {
    expect(journalFiltersOf(query, now, zone)).toEqual({ ...noJournalFilters(today), ...expected });
  });
});

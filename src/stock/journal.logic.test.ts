import { describe, expect, it } from 'vitest';
import { canExport, changeControls, defaultControls, journalFilterOf, monthToDate, pageCount, periodOf } from './journal.logic.ts';
import { journalSearch } from './stock.api.ts';

describe('journal controls', () => {
  it('starts from the address and goes back to page one on any filter change', () => {
    const start = { ...defaultControls({ search: 'pneu', day: '2026-12-01' }), page: 3 };
    expect(start).toMatchObject({ search: 'pneu', fromDay: '2026-12-01', toDay: '2026-12-01' });
    expect(changeControls(start, { direction: 'out' })).toMatchObject({ direction: 'out', page: 0 });
  });

  it('turns the controls into the query the service reads', () => {
    const controls = { ...defaultControls(), search: ' 100% ', direction: 'out' as const, reason: 'damage', source: 'manual', pendingDocument: true, sort: 'value' as const, dir: 'asc' as const, page: 2 };
    const query = new URLSearchParams(journalSearch(journalFilterOf(controls)));
    expect(Object.fromEntries(query)).toEqual({ limit: '50', offset: '100', direction: 'out', reasons: 'damage', sources: 'manual', q: '100%', pending_document: 'true', sort: 'value', dir: 'asc' });
    const day = new URLSearchParams(journalSearch(journalFilterOf(defaultControls({ day: '2026-12-01' }))));
    expect(new Date(day.get('to')!).getTime() - new Date(day.get('from')!).getTime()).toBe(86_400_000 - 1);
  });

  it.each([
    [{ fromDay: '', toDay: '2026-12-01' }, false],
    [{ fromDay: '2026-12-02', toDay: '2026-12-01' }, false],
    [{ fromDay: '2026-12-01', toDay: '2026-12-31' }, true],
  ])('export allowed for %j: %s', (days, expected) => {
    expect(canExport({ ...defaultControls(), ...days })).toBe(expected);
  });

  it('starts the summary on the first of the month and reads the days as local ones', () => {
    expect(monthToDate(new Date(2026, 0, 9, 23, 30))).toEqual({ fromDay: '2026-01-01', toDay: '2026-01-09' });
    const period = periodOf({ fromDay: '2026-01-01', toDay: '2026-01-09' })!;
    expect([period.from.getHours(), period.to.getDate(), period.to.getHours()]).toEqual([0, 9, 23]);
    expect(periodOf({ fromDay: '2026-01-09', toDay: '2026-01-01' })).toBeNull();
  });

  it('counts pages', () => {
    expect([0, 50, 51].map(pageCount)).toEqual([1, 1, 2]);
  });
});

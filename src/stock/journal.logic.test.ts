import { describe, expect, it } from 'vitest';
import { presetPeriod } from '../list-view/period.ts';
import {
  canExport, changeControls, controlsOfViewQuery, defaultControls, journalDays, journalFilterOf, journalViewQuery, monthToDate, movementReasonText, pageCount, periodOf,
} from './journal.logic.ts';
import { journalSearch } from './stock.api.ts';

describe('journal controls', () => {
  const NOW = new Date('2026-12-15T10:00:00Z');
  const allTime = presetPeriod('all-time', NOW, 'Europe/Paris');
  it('starts from the address and goes back to page one on any filter change', () => {
    const start = { ...defaultControls({ search: 'pneu', day: '2026-12-01' }, allTime), page: 3 };
    expect(start).toMatchObject({ search: 'pneu', period: { from: '2026-12-01', to: '2026-12-01', preset: 'custom' } });
    expect(changeControls(start, { direction: 'out' })).toMatchObject({ direction: 'out', page: 0 });
  });

  it('turns the controls into the query the service reads', () => {
    const controls = { ...defaultControls({}, allTime), search: ' 100% ', direction: 'out' as const, reason: 'damage', source: 'manual', pendingDocument: true, sort: 'value' as const, dir: 'asc' as const, page: 2 };
    const query = new URLSearchParams(journalSearch(journalFilterOf(controls, 'Europe/Paris')));
    expect(Object.fromEntries(query)).toEqual({ limit: '50', offset: '100', direction: 'out', reasons: 'damage', sources: 'manual', q: '100%', pending_document: 'true', sort: 'value', dir: 'asc' });
    const day = new URLSearchParams(journalSearch(journalFilterOf(defaultControls({ day: '2026-12-01' }, allTime), 'Europe/Paris')));
    expect([day.get('from'), day.get('to')]).toEqual(['2026-11-30T23:00:00.000Z', '2026-12-01T22:59:59.999Z']);
  });

  it.each([
    [{ fromDay: '', toDay: '2026-12-01' }, false],
    [{ fromDay: '2026-12-02', toDay: '2026-12-01' }, false],
    [{ fromDay: '2026-12-01', toDay: '2026-12-31' }, true],
  ])('export allowed for %j: %s', (days, expected) => {
    expect(canExport(days)).toBe(expected);
  });

  it('sends no bounds for the whole history and the days of any other period', () => {
    expect(journalDays(allTime)).toEqual({ fromDay: '', toDay: '' });
    expect(journalDays(presetPeriod('this-month', NOW, 'Europe/Paris'))).toEqual({ fromDay: '2026-12-01', toDay: '2026-12-15' });
  });

  it('keeps in a view only what differs from the start, and reads a view back defensively', () => {
    const controls = { ...defaultControls({}, allTime), search: ' pneu ', direction: 'out' as const, pendingDocument: true, sort: 'value' as const, period: presetPeriod('last-month', NOW, 'Europe/Paris') };
    const query = journalViewQuery(controls);
    expect(query).toEqual({ q: 'pneu', direction: 'out', pending: '1', sort: 'value', period: 'last-month' });
    expect(controlsOfViewQuery(query, NOW, 'Europe/Paris')).toEqual({ ...controls, search: 'pneu', page: 0 });
    expect(journalViewQuery(defaultControls({}, allTime))).toEqual({});
    expect(controlsOfViewQuery({ direction: 'sideways', reason: 'DROP TABLE', sort: 'price', dir: 'up', period: 'someday' }, NOW, 'Europe/Paris')).toEqual(defaultControls({}, allTime));
  });

  // Whatever zone the till's clock is set to, the days are the shop's.
  it.each([
    ['Europe/Paris', new Date('2026-01-09T23:30:00Z'), { fromDay: '2026-01-01', toDay: '2026-01-10' }, ['2025-12-31T23:00:00.000Z', '2026-01-10T22:59:59.999Z']],
    ['Europe/London', new Date('2026-01-09T23:30:00Z'), { fromDay: '2026-01-01', toDay: '2026-01-09' }, ['2026-01-01T00:00:00.000Z', '2026-01-09T23:59:59.999Z']],
    ['Europe/Paris', new Date('2026-03-31T12:00:00Z'), { fromDay: '2026-03-01', toDay: '2026-03-31' }, ['2026-02-28T23:00:00.000Z', '2026-03-31T21:59:59.999Z']],
  ])('in %s at %s the summary runs from the first of the month to the shop’s today', (timeZone, now, days, [from, to]) => {
    expect(monthToDate(now, timeZone)).toEqual(days);
    const period = periodOf(days, timeZone)!;
    expect([period.from.toISOString(), period.to.toISOString()]).toEqual([from, to]);
  });

  it('has no period for days out of order', () => {
    expect(periodOf({ fromDay: '2026-01-09', toDay: '2026-01-01' }, 'Europe/Paris')).toBeNull();
  });

  const TEXTS: Record<string, string> = {
    'stock_exit.reasons.sale': 'Vente',
    'stock_exit.reasons.damage': 'Casse',
    'stock_movements.source_sale': 'Vente',
    'stock_movements.source_manual': 'Manuel',
  };
  const t = (key: string, values?: Record<string, string>) => (key === 'stock_movements.reversal_of' ? `Annulation : ${values!.reason}` : TEXTS[key]!);
  it.each([
    ['a manual exit', { reason: 'damage', source: 'manual', reverses_id: null, comment: 'Tombée' }, { reason: 'Casse', detail: 'Manuel' }],
    ['a sale, whose origin reads as its reason', { reason: 'sale', source: 'sale', reverses_id: null, comment: null }, { reason: 'Vente', detail: null }],
    ['a reversal, with the reason given', { reason: 'damage', source: 'manual', reverses_id: 'm-1', comment: ' Saisie en double ' }, { reason: 'Annulation : Casse', detail: 'Saisie en double' }],
    ['a reversal without a reason given', { reason: 'damage', source: 'manual', reverses_id: 'm-1', comment: null }, { reason: 'Annulation : Casse', detail: null }],
  ])('a journal row reads %s', (_name, movement, expected) => {
    expect(movementReasonText(movement, t)).toEqual(expected);
  });

  it('counts pages', () => {
    expect([0, 50, 51].map(pageCount)).toEqual([1, 1, 2]);
  });
});

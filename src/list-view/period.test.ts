import { describe, expect, test } from 'vitest';
import {
  DEFAULT_PRESETS,
  editCustomDay,
  parseDay,
  periodBounds,
  periodFromQuery,
  periodLabel,
  periodQuery,
  presetPeriod,
  rememberPeriod,
  samePeriod,
  startingPeriod,
  type PeriodPreset,
  type PeriodValue,
} from './period.ts';

const PARIS = 'Europe/Paris';

describe('preset ranges on the shop’s day', () => {
  test.for<[string, string, PeriodPreset, string, string]>([
    // A Sunday (and the day the clocks go forward): the week is the one that ends today.
    ['Sunday', '2026-03-29T10:00:00Z', 'this-week', '2026-03-23', '2026-03-29'],
    ['Sunday', '2026-03-29T10:00:00Z', 'last-week', '2026-03-16', '2026-03-22'],
    ['Monday', '2026-03-30T10:00:00Z', 'this-week', '2026-03-30', '2026-04-05'],
    // Half past midnight on 1 January in Paris is still 31 December in UTC: the shop's day counts.
    ['1 January', '2025-12-31T23:30:00Z', 'today', '2026-01-01', '2026-01-01'],
    ['1 January', '2025-12-31T23:30:00Z', 'yesterday', '2025-12-31', '2025-12-31'],
    ['1 January', '2025-12-31T23:30:00Z', 'this-week', '2025-12-29', '2026-01-04'],
    ['1 January', '2025-12-31T23:30:00Z', 'this-month', '2026-01-01', '2026-01-01'],
    ['1 January', '2025-12-31T23:30:00Z', 'last-month', '2025-12-01', '2025-12-31'],
    ['1 January', '2025-12-31T23:30:00Z', 'this-year', '2026-01-01', '2026-12-31'],
    ['1 January', '2025-12-31T23:30:00Z', 'last-year', '2025-01-01', '2025-12-31'],
    ['month end', '2026-03-31T10:00:00Z', 'last-month', '2026-02-01', '2026-02-28'],
    ['month end', '2026-03-31T10:00:00Z', 'this-month', '2026-03-01', '2026-03-31'],
    ['month end', '2026-03-31T10:00:00Z', 'last-30-days', '2026-03-02', '2026-03-31'],
    ['leap year', '2024-03-01T10:00:00Z', 'yesterday', '2024-02-29', '2024-02-29'],
    ['leap year', '2024-03-01T10:00:00Z', 'last-month', '2024-02-01', '2024-02-29'],
    ['leap year', '2024-03-01T10:00:00Z', 'last-30-days', '2024-02-01', '2024-03-01'],
    ['any day', '2026-06-10T10:00:00Z', 'all-time', '2000-01-01', '2026-06-10'],
  ])('%s (%s): %s is %s to %s', ([, now, preset, from, to]) => {
    expect(presetPeriod(preset, new Date(now), PARIS)).toEqual({ from, to, preset });
  });
});

describe('bounds sent for a period', () => {
  test.for<[string, PeriodValue, string, string, string]>([
    ['a winter day', { from: '2026-01-15', to: '2026-01-15', preset: 'today' }, PARIS, '2026-01-14T23:00:00.000Z', '2026-01-15T22:59:59.999Z'],
    ['the 23-hour day of spring', { from: '2026-03-29', to: '2026-03-29', preset: 'today' }, PARIS, '2026-03-28T23:00:00.000Z', '2026-03-29T21:59:59.999Z'],
    ['the 25-hour day of autumn', { from: '2026-10-25', to: '2026-10-25', preset: 'today' }, PARIS, '2026-10-24T22:00:00.000Z', '2026-10-25T22:59:59.999Z'],
    ['a week across the change', { from: '2026-03-23', to: '2026-03-29', preset: 'this-week' }, PARIS, '2026-03-22T23:00:00.000Z', '2026-03-29T21:59:59.999Z'],
    // Where the clocks jump at midnight the day starts at 01:00.
    ['a day without midnight', { from: '2018-11-04', to: '2018-11-04', preset: 'custom' }, 'America/Sao_Paulo', '2018-11-04T03:00:00.000Z', '2018-11-05T01:59:59.999Z'],
  ])('%s', ([, value, zone, from, to]) => {
    const bounds = periodBounds(value, zone)!;
    expect([bounds.from.toISOString(), bounds.to.toISOString()]).toEqual([from, to]);
  });

  test('all-time sends no bounds', () => {
    expect(periodBounds(presetPeriod('all-time', new Date('2026-06-10T10:00:00Z'), PARIS), PARIS)).toBeNull();
  });
});

test.for<[string, string | null]>([
  ['2024-02-29', '2024-02-29'],
  ['2023-02-29', null],
  ['2026-04-31', null],
  ['2026-13-01', null],
  ['0999-12-31', null],
  ['1000-01-01', '1000-01-01'],
  ['9999-12-31', '9999-12-31'],
  ['10000-01-01', null],
  ['2026-1-05', null],
  ['2026-01-0', null],
])('a date input accepts %s as %s', ([text, day]) => {
  expect(parseDay(text)).toBe(day);
});

test('editing a custom day sets custom, keeps the range in order and ignores an incomplete date', () => {
  const week: PeriodValue = { from: '2026-03-23', to: '2026-03-29', preset: 'this-week' };
  expect(editCustomDay(week, 'to', '2026-03-25')).toEqual({ from: '2026-03-23', to: '2026-03-25', preset: 'custom' });
  expect(editCustomDay(week, 'from', '2026-03-')).toBe(week);
  expect(editCustomDay(week, 'from', '2026-04-02')).toEqual({ from: '2026-04-02', to: '2026-04-02', preset: 'custom' });
  expect(editCustomDay(week, 'to', '2026-03-01')).toEqual({ from: '2026-03-01', to: '2026-03-01', preset: 'custom' });
});

describe('address query', () => {
  const now = new Date('2026-03-29T10:00:00Z');
  const list = { presets: DEFAULT_PRESETS, defaultPreset: 'today' as const };

  test.for<[string, Record<string, string>]>([
    ['the default preset is left out', {}],
    ['another preset', { period: 'last-week' }],
    ['a custom range', { period: 'custom', from: '2026-02-01', to: '2026-02-14' }],
  ])('%s goes out and comes back', ([, query]) => {
    const value = periodFromQuery(new URLSearchParams(query), list, now, PARIS);
    expect(periodQuery(value, 'today')).toEqual(query);
  });

  test.for<[string, Record<string, string>]>([
    ['a preset the list does not offer', { period: 'all-time' }],
    ['an unknown preset', { period: 'fortnight' }],
    ['a custom range out of order', { period: 'custom', from: '2026-03-01', to: '2026-02-01' }],
    ['a custom range with an impossible day', { period: 'custom', from: '2026-02-01', to: '2026-02-30' }],
    ['a custom range missing an end', { period: 'custom', from: '2026-02-01' }],
    ['days without period=custom', { from: '2026-02-01', to: '2026-02-14' }],
  ])('%s reads as the default preset', ([, query]) => {
    expect(periodFromQuery(new URLSearchParams(query), list, now, PARIS)).toEqual(presetPeriod('today', now, PARIS));
  });
});

test('periods compare by preset, and by days only when custom', () => {
  const thisWeekThen: PeriodValue = { from: '2026-03-16', to: '2026-03-22', preset: 'this-week' };
  const thisWeekNow: PeriodValue = { from: '2026-03-23', to: '2026-03-29', preset: 'this-week' };
  const sameDaysCustom: PeriodValue = { ...thisWeekNow, preset: 'custom' };
  expect(samePeriod(thisWeekThen, thisWeekNow)).toBe(true);
  expect(samePeriod(thisWeekNow, sameDaysCustom)).toBe(false);
  expect(samePeriod(sameDaysCustom, { ...sameDaysCustom, to: '2026-03-28' })).toBe(false);
});

describe('button label', () => {
  const now = new Date('2026-03-29T10:00:00Z');
  test.for<[string, PeriodValue, string, { key: string } | { text: string }]>([
    ['one day', { from: '2026-03-29', to: '2026-03-29', preset: 'today' }, 'fr', { text: '29 mars' }],
    ['a range this year', { from: '2026-03-23', to: '2026-03-29', preset: 'this-week' }, 'fr', { text: '23 mars - 29 mars' }],
    ['an end in another year', { from: '2025-12-29', to: '2026-01-04', preset: 'custom' }, 'fr', { text: '29 déc. 2025 - 4 janv. 2026' }],
    ['English', { from: '2026-03-23', to: '2026-03-29', preset: 'this-week' }, 'en', { text: 'Mar 23 - Mar 29' }],
    ['all-time', { from: '2000-01-01', to: '2026-03-29', preset: 'all-time' }, 'fr', { key: 'date_filter.all_time' }],
  ])('%s', ([, value, language, label]) => {
    expect(periodLabel(value, { language, now, timeZone: PARIS })).toEqual(label);
  });
});

describe('period memory', () => {
  test('a remembered preset is computed again for the current day, a custom range kept', () => {
    rememberPeriod('journal', { from: '2026-03-16', to: '2026-03-22', preset: 'this-week' });
    rememberPeriod('closures', { from: '2026-01-01', to: '2026-01-31', preset: 'custom' });
    const now = new Date('2026-03-30T10:00:00Z');
    expect(startingPeriod('journal', 'today', now, PARIS)).toEqual({ from: '2026-03-30', to: '2026-04-05', preset: 'this-week' });
    expect(startingPeriod('closures', 'today', now, PARIS)).toEqual({ from: '2026-01-01', to: '2026-01-31', preset: 'custom' });
  });

  test('a scope with nothing remembered, or no scope, starts on the initial preset', () => {
    const now = new Date('2026-03-30T10:00:00Z');
    expect(startingPeriod('quotes', 'last-month', now, PARIS)).toEqual({ from: '2026-02-01', to: '2026-02-28', preset: 'last-month' });
    expect(startingPeriod(undefined, 'today', now, PARIS).preset).toBe('today');
  });
});

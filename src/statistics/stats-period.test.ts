import { describe, expect, test } from 'vitest';
import { presetPeriod, type PeriodValue } from '../list-view/period.ts';
import {
  automaticUnit,
  bucketCount,
  buckets,
  canStepForward,
  comparisonWindow,
  dayCount,
  drillInto,
  offeredUnits,
  stepWindow,
  windowBounds,
  type ComparisonMode,
  type PeriodOrigin,
} from './stats-period.ts';

const PARIS = 'Europe/Paris';
const days = (from: string, to: string): PeriodValue => ({ from, to, preset: 'custom' });

describe('the window a period is compared with', () => {
  test.for<[string, PeriodValue, PeriodOrigin, ComparisonMode, string | null, string, string]>([
    ['a whole month against the one before', days('2026-03-01', '2026-03-31'), 'last-month', 'previous', null, '2026-02-01', '2026-02-28'],
    ['a month to the 31st, the end clamped to a leap February', days('2024-03-01', '2024-03-31'), 'this-month', 'previous', null, '2024-02-01', '2024-02-29'],
    ['a whole 30-day month against a whole 31-day one', days('2026-04-01', '2026-04-30'), 'last-month', 'previous', null, '2026-03-01', '2026-03-31'],
    ['a month to date against the same days a month before', days('2026-12-01', '2026-12-27'), 'this-month', 'previous', null, '2026-11-01', '2026-11-27'],
    ['the last 30 days against the 30 before', days('2026-11-28', '2026-12-27'), 'last-30-days', 'previous', null, '2026-10-29', '2026-11-27'],
    ['a week against the one before', days('2026-12-21', '2026-12-27'), 'this-week', 'previous', null, '2026-12-14', '2026-12-20'],
    ['a year against the one before', days('2025-01-01', '2025-12-31'), 'last-year', 'previous', null, '2024-01-01', '2024-12-31'],
    ['a custom range against the equal length before it', days('2026-12-10', '2026-12-14'), 'custom', 'previous', null, '2026-12-05', '2026-12-09'],
    ['last year from 29 February', days('2024-02-29', '2024-03-10'), 'custom', 'last-year', null, '2023-02-28', '2023-03-10'],
    ['last year of a whole February', days('2024-02-01', '2024-02-29'), 'last-month', 'last-year', null, '2023-02-01', '2023-02-28'],
    ['last year of a whole non-leap February', days('2025-02-01', '2025-02-28'), 'last-month', 'last-year', null, '2024-02-01', '2024-02-29'],
    ['a custom start on a 1st over whole months', days('2026-01-01', '2026-03-31'), 'custom', 'custom', '2025-02-01', '2025-02-01', '2025-04-30'],
    ['a custom start mid-month takes as many days', days('2026-01-01', '2026-03-31'), 'custom', 'custom', '2025-02-10', '2025-02-10', '2025-05-10'],
    ['a custom mode without a start takes the previous start', days('2026-03-01', '2026-03-31'), 'last-month', 'custom', null, '2026-02-01', '2026-02-28'],
    ['a custom start of a partial month takes its days', days('2026-12-01', '2026-12-27'), 'this-month', 'custom', null, '2026-11-01', '2026-11-27'],
  ])('%s', ([, window, origin, mode, customStart, from, to]) => {
    expect(comparisonWindow(window, origin, mode, customStart)).toEqual({ from, to, preset: 'custom' });
  });

  test('all time is compared with nothing', () => {
    const allTime = presetPeriod('all-time', new Date('2026-12-27T10:00:00Z'), PARIS);
    expect(comparisonWindow(allTime, 'all-time', 'last-year')).toBeNull();
    expect(comparisonWindow(allTime, 'all-time', 'previous')).toBeNull();
  });
});

describe('days and instants of a window', () => {
  test.for<[string, string, string, number]>([
    ['the week the clocks go forward', '2026-03-23', '2026-03-29', 7],
    ['the week the clocks go back', '2026-10-19', '2026-10-25', 7],
    ['both changes of one year', '2026-03-01', '2026-10-31', 245],
    ['one day', '2026-03-29', '2026-03-29', 1],
  ])('%s counts its days once each', ([, from, to, count]) => {
    expect(dayCount(windowBounds(days(from, to), PARIS), PARIS)).toBe(count);
  });

  test('a window runs from local midnight to 23:59:59.999 local, across a change of clocks', () => {
    expect(windowBounds(days('2026-03-29', '2026-03-29'), PARIS)).toEqual({ from: new Date('2026-03-28T23:00:00.000Z'), to: new Date('2026-03-29T21:59:59.999Z') });
  });
});

describe('stepping and drilling', () => {
  test.for<[string, PeriodValue, PeriodOrigin, number, string, string]>([
    ['a month back keeps whole months', days('2026-03-01', '2026-03-31'), 'last-month', -1, '2026-02-01', '2026-02-28'],
    ['a month forward from February to a whole March', days('2026-02-01', '2026-02-28'), 'last-month', 1, '2026-03-01', '2026-03-31'],
    ['a year back', days('2026-01-01', '2026-12-31'), 'this-year', -1, '2025-01-01', '2025-12-31'],
    ['a week back', days('2026-12-21', '2026-12-27'), 'this-week', -1, '2026-12-14', '2026-12-20'],
    ['thirty days back by their length', days('2026-11-28', '2026-12-27'), 'last-30-days', -1, '2026-10-29', '2026-11-27'],
    ['a stepped month steps on by months', days('2026-02-01', '2026-02-28'), 'this-month', -2, '2025-12-01', '2025-12-31'],
  ])('%s', ([, window, origin, steps, from, to]) => {
    expect(stepWindow(window, origin, steps)).toEqual({ from, to, preset: 'custom' });
  });

  test('forward is offered only while the next window does not start after today', () => {
    const now = new Date('2026-12-27T10:00:00Z');
    expect(canStepForward(days('2026-11-01', '2026-11-30'), 'last-month', now, PARIS)).toBe(true);
    expect(canStepForward(days('2026-12-01', '2026-12-27'), 'this-month', now, PARIS)).toBe(false);
    expect(canStepForward(days('2026-12-21', '2026-12-27'), 'this-week', now, PARIS)).toBe(false);
  });

  test('a bucket drilled into is clipped to the window', () => {
    const window = days('2026-12-03', '2026-12-27');
    const [firstWeek] = buckets(window, 'week', { now: new Date('2026-12-27T10:00:00Z'), timeZone: PARIS, language: 'fr' });
    expect(drillInto(window, firstWeek!)).toEqual({ from: '2026-12-03', to: '2026-12-06', preset: 'custom' });
  });
});

describe('buckets', () => {
  test.for<[string, PeriodValue, string, number]>([
    ['40 days from a Monday by weeks', days('2026-11-02', '2026-12-11'), 'week', 6],
    ['40 days from a Sunday by weeks', days('2026-11-01', '2026-12-10'), 'week', 7],
    ['three years by months', days('2024-01-01', '2026-12-31'), 'month', 36],
    ['a month across a year end by months', days('2025-12-15', '2026-01-14'), 'month', 2],
  ])('%s', ([, window, unit, count]) => {
    expect(bucketCount(window, unit as 'week' | 'month')).toBe(count);
  });

  test.for<[string, PeriodValue, string, string[]]>([
    ['16 days are drawn by days', days('2026-12-01', '2026-12-16'), 'day', ['day', 'week']],
    ['17 days are drawn by weeks', days('2026-12-01', '2026-12-17'), 'week', ['day', 'week']],
    ['40 days by weeks, days no longer offered', days('2026-11-02', '2026-12-11'), 'week', ['week', 'month']],
    ['three years by years, months not offered', days('2024-01-01', '2026-12-31'), 'year', ['year']],
    ['one day offers no unit', days('2026-12-27', '2026-12-27'), 'day', []],
  ])('%s', ([, window, unit, offered]) => {
    expect(automaticUnit(window)).toBe(unit);
    expect(offeredUnits(window)).toEqual(offered);
  });

  test('days are labelled by weekday and date, and those after now marked future', () => {
    const drawn = buckets(days('2026-11-30', '2026-12-02'), 'day', { now: new Date('2026-12-01T12:00:00Z'), timeZone: PARIS, language: 'fr' });
    expect(drawn.map(({ label, sublabel, isFuture }) => [label, sublabel, isFuture])).toEqual([
      ['lun.', '30 nov.', false],
      ['mar.', '1 déc.', false],
      ['mer.', '2 déc.', true],
    ]);
    expect(drawn[1]!.from).toEqual(new Date('2026-11-30T23:00:00Z'));
    expect(drawn[1]!.to).toEqual(drawn[2]!.from);
  });

  test('weeks end their label at the window, months name the year across years', () => {
    const options = { now: new Date('2026-12-27T10:00:00Z'), timeZone: PARIS, language: 'en' };
    expect(buckets(days('2026-12-14', '2026-12-24'), 'week', options).map((bucket) => bucket.label)).toEqual(['Dec 14 - Dec 20', 'Dec 21 - Dec 24']);
    expect(buckets(days('2025-12-01', '2026-01-31'), 'month', options).map((bucket) => [bucket.label, bucket.sublabel])).toEqual([
      ['Dec', '2025'],
      ['Jan', '2026'],
    ]);
    expect(buckets(days('2024-01-01', '2026-12-31'), 'year', options).map((bucket) => bucket.label)).toEqual(['2024', '2025', '2026']);
  });
});

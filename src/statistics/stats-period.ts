import { businessDayOf, nextDay, startOfDayIn } from '@tarvo/caisse-core';
import type { PeriodPreset, PeriodValue } from '../list-view/period.ts';

/**
 * The statistics' periods, comparisons and buckets. A window is a `PeriodValue` of the list frame:
 * the shop's local days `from` and `to`, sent as `from`'s midnight and `to`'s 23:59:59.999 in the
 * shop's time zone. Day arithmetic is done on calendar dates, so a change of clocks never moves a day.
 */

/** The presets the statistics offer, in the picker's order. */
export const STATS_PRESETS = ['this-week', 'last-week', 'this-month', 'last-month', 'this-year', 'last-year', 'last-30-days', 'all-time'] as const satisfies readonly PeriodPreset[];
export const DEFAULT_STATS_PRESET: PeriodPreset = 'this-month';

/** What a window is compared with; `last-year` by default. */
export type ComparisonMode = 'previous' | 'last-year' | 'custom';
export const DEFAULT_COMPARISON_MODE: ComparisonMode = 'last-year';

/** The preset a window was chosen or stepped from: it sets how the window steps and compares. */
export type PeriodOrigin = PeriodPreset | 'custom';
type PresetUnit = 'week' | 'month' | 'year' | null;

export function presetUnit(origin: PeriodOrigin): PresetUnit {
  if (origin === 'this-week' || origin === 'last-week') return 'week';
  if (origin === 'this-month' || origin === 'last-month') return 'month';
  if (origin === 'this-year' || origin === 'last-year') return 'year';
  return null;
}

const DAY_MS = 86_400_000;
const toDate = (day: string) => new Date(`${day}T00:00:00Z`);
const toDay = (date: Date) => date.toISOString().slice(0, 10);
const addDays = (day: string, days: number) => toDay(new Date(toDate(day).getTime() + days * DAY_MS));
const daysBetween = (from: string, to: string) => Math.round((toDate(to).getTime() - toDate(from).getTime()) / DAY_MS);
const lastOfMonth = (day: string) => toDay(new Date(Date.UTC(Number(day.slice(0, 4)), Number(day.slice(5, 7)), 0)));
const isLastOfMonth = (day: string) => lastOfMonth(day) === day;
const monthIndex = (day: string) => Number(day.slice(0, 4)) * 12 + Number(day.slice(5, 7)) - 1;
const mondayOf = (day: string) => addDays(day, -((toDate(day).getUTCDay() + 6) % 7));

/** A date moved by whole months, its day of month clamped to the target month (31 January + 1 = 28 or 29 February). */
export function addMonths(day: string, months: number): string {
  const target = monthIndex(day) + months;
  const year = Math.floor(target / 12);
  const month = target - year * 12;
  const length = new Date(Date.UTC(year, month + 1, 0)).getUTCDate();
  return toDay(new Date(Date.UTC(year, month, Math.min(Number(day.slice(8, 10)), length))));
}

// A window's last day moved by months: a month's last day stays its month's last day, so that
// a whole April compares with a whole March rather than with 1 to 30 March.
const addMonthsToEnd = (day: string, months: number) => (isLastOfMonth(day) ? lastOfMonth(addMonths(day, months)) : addMonths(day, months));

const shiftMonths = (window: PeriodValue, months: number): PeriodValue => ({
  from: addMonths(window.from, months),
  to: addMonthsToEnd(window.to, months),
  preset: 'custom',
});
const shiftDays = (window: PeriodValue, days: number): PeriodValue => ({ from: addDays(window.from, days), to: addDays(window.to, days), preset: 'custom' });

/** The instants sent for a window: its first day's local midnight and its last day's 23:59:59.999 local. */
export function windowBounds(window: PeriodValue, timeZone: string): { from: Date; to: Date } {
  return { from: startOfDayIn(window.from, timeZone), to: new Date(startOfDayIn(nextDay(window.to), timeZone).getTime() - 1) };
}

/** The days a window covers, from its instants: a 23- or 25-hour day of a change of clocks still counts one. */
export function dayCount(bounds: { from: Date; to: Date }, timeZone: string): number {
  const lastDayStart = startOfDayIn(businessDayOf(bounds.to, timeZone), timeZone);
  return Math.round((lastDayStart.getTime() - bounds.from.getTime()) / DAY_MS) + 1;
}

const lengthInDays = (window: PeriodValue) => daysBetween(window.from, window.to) + 1;
const coversWholeMonths = (window: PeriodValue) => window.from.endsWith('-01') && isLastOfMonth(window.to);

/** The window of equal length that ends right before this one starts. */
const windowBefore = (window: PeriodValue) => shiftDays(window, -lengthInDays(window));

/** The window a period is compared with, or null for all time. */
export function comparisonWindow(window: PeriodValue, origin: PeriodOrigin, mode: ComparisonMode, customStart?: string | null): PeriodValue | null {
  if (origin === 'all-time' || window.preset === 'all-time') return null;
  if (mode === 'custom') {
    const start = customStart ?? comparisonWindow(window, origin, 'previous')!.from;
    if (coversWholeMonths(window) && start.endsWith('-01')) {
      const months = monthIndex(window.to) - monthIndex(window.from);
      return { from: start, to: lastOfMonth(addMonths(start, months)), preset: 'custom' };
    }
    return { from: start, to: addDays(start, lengthInDays(window) - 1), preset: 'custom' };
  }
  if (mode === 'last-year') return shiftMonths(window, -12);
  switch (presetUnit(origin)) {
    case 'month':
      return shiftMonths(window, -1);
    case 'year':
      return shiftMonths(window, -12);
    case 'week':
      return shiftDays(window, -7);
    case null:
      return windowBefore(window);
  }
}

/** The window stepped n periods back (negative) or forward; it becomes a custom range that keeps stepping as its origin. */
export function stepWindow(window: PeriodValue, origin: PeriodOrigin, steps: number): PeriodValue {
  switch (presetUnit(origin)) {
    case 'month':
      return shiftMonths(window, steps);
    case 'year':
      return shiftMonths(window, 12 * steps);
    case 'week':
      return shiftDays(window, 7 * steps);
    case null:
      return shiftDays(window, lengthInDays(window) * steps);
  }
}

/** Stepping forward is offered while the next window does not start after now. */
export const canStepForward = (window: PeriodValue, origin: PeriodOrigin, now: Date, timeZone: string): boolean =>
  origin !== 'all-time' && stepWindow(window, origin, 1).from <= businessDayOf(now, timeZone);

export type BucketUnit = 'day' | 'week' | 'month' | 'year';
export const BUCKET_UNITS: readonly BucketUnit[] = ['day', 'week', 'month', 'year'];
const MOST_BUCKETS: Record<BucketUnit, number> = { day: 31, week: 14, month: 24, year: 12 };
const MOST_AUTOMATIC_BUCKETS = 16;

export interface Bucket {
  /** The bucket's first local midnight. */
  from: Date;
  /** The next bucket's first local midnight (exclusive). */
  to: Date;
  /** The bucket's local days, its last one included. */
  firstDay: string;
  lastDay: string;
  label: string;
  sublabel?: string;
  /** It starts after now: drawn empty. */
  isFuture: boolean;
}

/** The first day of each bucket of a window, and the first day after the last bucket. */
function bucketStarts(window: PeriodValue, unit: BucketUnit): string[] {
  const first = { day: window.from, week: mondayOf(window.from), month: `${window.from.slice(0, 7)}-01`, year: `${window.from.slice(0, 4)}-01-01` }[unit];
  const next = (day: string) => (unit === 'day' ? addDays(day, 1) : unit === 'week' ? addDays(day, 7) : addMonths(day, unit === 'month' ? 1 : 12));
  const starts = [first];
  while (starts[starts.length - 1]! <= window.to) starts.push(next(starts[starts.length - 1]!));
  return starts;
}

export const bucketCount = (window: PeriodValue, unit: BucketUnit): number => bucketStarts(window, unit).length - 1;

/** The unit chosen when none is: the first giving at most 16 buckets, else years. */
export const automaticUnit = (window: PeriodValue): BucketUnit => BUCKET_UNITS.find((unit) => bucketCount(window, unit) <= MOST_AUTOMATIC_BUCKETS) ?? 'year';

/** The units a window may be drawn by: at least 2 buckets and at most 31 days, 14 weeks, 24 months or 12 years. */
export const offeredUnits = (window: PeriodValue): BucketUnit[] =>
  BUCKET_UNITS.filter((unit) => {
    const count = bucketCount(window, unit);
    return count >= 2 && count <= MOST_BUCKETS[unit];
  });

/** The buckets of a window by a unit, labelled in a language. */
export function buckets(window: PeriodValue, unit: BucketUnit, options: { now: Date; timeZone: string; language: string }): Bucket[] {
  const format = (fields: Intl.DateTimeFormatOptions) => new Intl.DateTimeFormat(options.language, { ...fields, timeZone: 'UTC' });
  const weekday = format({ weekday: 'short' });
  const dayNumber = format({ day: 'numeric' });
  const dayMonth = format({ day: 'numeric', month: 'short' });
  const month = format({ month: 'short' });
  const spansMonths = window.from.slice(0, 7) !== window.to.slice(0, 7);
  const spansYears = window.from.slice(0, 4) !== window.to.slice(0, 4);
  const starts = bucketStarts(window, unit);
  return starts.slice(0, -1).map((firstDay, index) => {
    const lastDay = addDays(starts[index + 1]!, -1);
    const date = toDate(firstDay);
    const text = (): Pick<Bucket, 'label' | 'sublabel'> => {
      switch (unit) {
        case 'day':
          return { label: weekday.format(date), sublabel: (spansMonths ? dayMonth : dayNumber).format(date) };
        case 'week':
          return { label: `${dayMonth.format(date)} - ${dayMonth.format(toDate(lastDay < window.to ? lastDay : window.to))}` };
        case 'month':
          return spansYears ? { label: month.format(date), sublabel: firstDay.slice(0, 4) } : { label: month.format(date) };
        case 'year':
          return { label: firstDay.slice(0, 4) };
      }
    };
    const from = startOfDayIn(firstDay, options.timeZone);
    return { from, to: startOfDayIn(starts[index + 1]!, options.timeZone), firstDay, lastDay, ...text(), isFuture: from.getTime() > options.now.getTime() };
  });
}

/** Drilling into a bucket: the window becomes the bucket's days within the current window. */
export const drillInto = (window: PeriodValue, bucket: Pick<Bucket, 'firstDay' | 'lastDay'>): PeriodValue => ({
  from: bucket.firstDay > window.from ? bucket.firstDay : window.from,
  to: bucket.lastDay < window.to ? bucket.lastDay : window.to,
  preset: 'custom',
});

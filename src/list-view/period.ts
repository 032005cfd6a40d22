import { businessDayOf, dayNumber, startOfDayIn } from '@tarvo/caisse-core';

/**
 * The period filter of a list. A period is held as the shop's local days (`YYYY-MM-DD`): `from` is
 * that day at 00:00:00.000 and `to` the other at 23:59:59.999, both in the shop's time zone. Day
 * arithmetic is done on plain calendar dates, so a change of clocks never shifts a day.
 */
export const PERIOD_PRESETS = [
  'today',
  'yesterday',
  'this-week',
  'last-week',
  'this-month',
  'last-month',
  'this-year',
  'last-year',
  'last-30-days',
  'all-time',
] as const;
export type PeriodPreset = (typeof PERIOD_PRESETS)[number];

/** The presets a list offers unless it adds `last-30-days` or `all-time`. */
export const DEFAULT_PRESETS: readonly PeriodPreset[] = PERIOD_PRESETS.slice(0, 8);

export interface PeriodValue {
  from: string;
  to: string;
  preset: PeriodPreset | 'custom';
}

/** The translation key of a preset's label, e.g. `date_filter.this_week`. */
export const presetLabelKey = (preset: PeriodPreset) => `date_filter.${preset.replaceAll('-', '_')}`;

const ALL_TIME_START = '2000-01-01';
/** A full date `YYYY-MM-DD` with a year from 1000 to 9999 that exists in the calendar, else null. */
export const parseDay = (text: string): string | null => (text >= '1000' && dayNumber(text) !== null ? text : null);

// Calendar dates as UTC midnights: no time zone or clock change can move them.
const toDate = (day: string) => new Date(`${day}T00:00:00Z`);
const toDay = (date: Date) => date.toISOString().slice(0, 10);
const addDays = (day: string, days: number) => {
  const date = toDate(day);
  date.setUTCDate(date.getUTCDate() + days);
  return toDay(date);
};
const mondayOf = (day: string) => addDays(day, -((toDate(day).getUTCDay() + 6) % 7));
const firstOfMonth = (day: string) => `${day.slice(0, 7)}-01`;
const lastOfMonth = (day: string) => {
  const date = toDate(firstOfMonth(day));
  date.setUTCMonth(date.getUTCMonth() + 1, 0);
  return toDay(date);
};

/** The range of a preset on the shop's current day. */
export function presetPeriod(preset: PeriodPreset, now: Date, timeZone: string): PeriodValue {
  const today = businessDayOf(now, timeZone);
  const year = Number(today.slice(0, 4));
  const range = (from: string, to: string): PeriodValue => ({ from, to, preset });
  switch (preset) {
    case 'today':
      return range(today, today);
    case 'yesterday':
      return range(addDays(today, -1), addDays(today, -1));
    case 'this-week':
      return range(mondayOf(today), addDays(mondayOf(today), 6));
    case 'last-week':
      return range(addDays(mondayOf(today), -7), addDays(mondayOf(today), -1));
    case 'this-month':
      return range(firstOfMonth(today), today);
    case 'last-month': {
      const lastMonthEnd = addDays(firstOfMonth(today), -1);
      return range(firstOfMonth(lastMonthEnd), lastMonthEnd);
    }
    case 'this-year':
      return range(`${year}-01-01`, `${year}-12-31`);
    case 'last-year':
      return range(`${year - 1}-01-01`, `${year - 1}-12-31`);
    case 'last-30-days':
      return range(addDays(today, -29), today);
    case 'all-time':
      return range(ALL_TIME_START, today);
  }
}

/** A remembered period brought to the current day: a preset is computed again, a custom range kept. */
export const recallPeriod = (value: PeriodValue, now: Date, timeZone: string): PeriodValue =>
  value.preset === 'custom' ? value : presetPeriod(value.preset, now, timeZone);

/**
 * The picker's custom range after one of its dates is edited; an incomplete date changes nothing.
 * A date past the other end brings that end along, so the range stays in order.
 */
export function editCustomDay(value: PeriodValue, end: 'from' | 'to', text: string): PeriodValue {
  const day = parseDay(text);
  if (day === null) return value;
  if (end === 'from') return { from: day, to: day > value.to ? day : value.to, preset: 'custom' };
  return { from: day < value.from ? day : value.from, to: day, preset: 'custom' };
}

/** The instants a list sends for a period; `all-time` sends no bounds. */
export function periodBounds(value: PeriodValue, timeZone: string): { from: Date; to: Date } | null {
  if (value.preset === 'all-time') return null;
  return { from: startOfDayIn(value.from, timeZone), to: new Date(startOfDayIn(addDays(value.to, 1), timeZone).getTime() - 1) };
}

/** Two periods are the same filter when they name the same preset, or the same custom days. */
export const samePeriod = (a: PeriodValue, b: PeriodValue) =>
  a.preset === b.preset && (a.preset !== 'custom' || (a.from === b.from && a.to === b.to));

/**
 * The address query of a period: `period` (left out for the list's default preset), and `from`
 * and `to` only with `period=custom`.
 */
export function periodQuery(value: PeriodValue, defaultPreset: PeriodPreset): Record<string, string> {
  if (value.preset === 'custom') return { period: 'custom', from: value.from, to: value.to };
  return value.preset === defaultPreset ? {} : { period: value.preset };
}

/**
 * A period read from an address query. Defensive: a preset the list does not offer, or a custom
 * range that is not a valid, ordered pair of days, gives the default preset.
 */
export function periodFromQuery(
  query: URLSearchParams,
  list: { presets: readonly PeriodPreset[]; defaultPreset: PeriodPreset },
  now: Date,
  timeZone: string,
): PeriodValue {
  const named = query.get('period');
  if (named === 'custom') {
    const from = parseDay(query.get('from') ?? '');
    const to = parseDay(query.get('to') ?? '');
    if (from !== null && to !== null && from <= to) return { from, to, preset: 'custom' };
  } else if (named !== null && list.presets.includes(named as PeriodPreset)) {
    return presetPeriod(named as PeriodPreset, now, timeZone);
  }
  return presetPeriod(list.defaultPreset, now, timeZone);
}

/**
 * The button's text for a period: the preset's label key for `all-time`, else the days with a short
 * month name, joined by " - " (one day when both ends agree), with years when either end is not in
 * the current year.
 */
export function periodLabel(
  value: PeriodValue,
  options: { language: string; now: Date; timeZone: string },
): { key: string } | { text: string } {
  if (value.preset === 'all-time') return { key: presetLabelKey('all-time') };
  const currentYear = businessDayOf(options.now, options.timeZone).slice(0, 4);
  const withYear = value.from.slice(0, 4) !== currentYear || value.to.slice(0, 4) !== currentYear;
  const format = new Intl.DateTimeFormat(options.language, {
    day: 'numeric',
    month: 'short',
    ...(withYear ? { year: 'numeric' } : {}),
    timeZone: 'UTC',
  });
  const from = format.format(toDate(value.from));
  return { text: value.from === value.to ? from : `${from} - ${format.format(toDate(value.to))}` };
}

/** Which list screen a remembered period belongs to. */
export const PERIOD_MEMORY_SCOPES = [
  'journal',
  'closures',
  'invoices',
  'quotes',
  'reservations',
  'activity',
  'inventory',
  'statistics',
  'stock-exit',
  'stored-value',
  'supply-documents',
  'supply-receipts',
  'supply-invoices',
  'supply-orders',
  'trade-in-register',
] as const;
export type PeriodMemoryScope = (typeof PERIOD_MEMORY_SCOPES)[number];

// Held in memory only on purpose: a reload (sign-in change, training) starts from the defaults.
const periodMemory = new Map<PeriodMemoryScope, PeriodValue>();

export const rememberPeriod = (scope: PeriodMemoryScope, value: PeriodValue) => void periodMemory.set(scope, value);

/** The picker's starting value: the scope's remembered period brought to today, else the initial preset. */
export function startingPeriod(scope: PeriodMemoryScope | undefined, initial: PeriodPreset, now: Date, timeZone: string): PeriodValue {
  const remembered = scope === undefined ? undefined : periodMemory.get(scope);
  return remembered ? recallPeriod(remembered, now, timeZone) : presetPeriod(initial, now, timeZone);
}

import { businessDayOf, journalSortFields, movementSources, nextDay, startOfDayIn, stockMovementReasons, type JournalSortField } from '@tarvo/caisse-core';
import { DEFAULT_PRESETS, periodFromQuery, periodQuery, type PeriodPreset, type PeriodValue } from '../list-view/period.ts';
import { stockJournalFilter, type StockJournalFilter } from '../services/query-keys.ts';

export const JOURNAL_PAGE = 50;

/** What the journal's bar holds; days are the shop's days, `YYYY-MM-DD`. */
export interface JournalControls {
  search: string;
  direction: 'all' | 'in' | 'out';
  reason: string;
  source: string;
  pendingDocument: boolean;
  period: PeriodValue;
  sort: JournalSortField;
  dir: 'asc' | 'desc';
  page: number;
}

/** The summary starts on the current month of the shop, up to its today. */
export function monthToDate(now: Date, timeZone: string) {
  const today = businessDayOf(now, timeZone);
  return { fromDay: `${today.slice(0, 8)}01`, toDay: today };
}

/** The journal shows the whole history unless a period is chosen. */
export const JOURNAL_DEFAULT_PRESET: PeriodPreset = 'all-time';
export const JOURNAL_PRESETS: readonly PeriodPreset[] = [...DEFAULT_PRESETS, 'last-30-days', 'all-time'];

/** The journal's start: the address's search and day, else the period the screen starts on (the remembered one). */
export const defaultControls = (route: { search?: string; day?: string }, period: PeriodValue): JournalControls => ({
  search: route.search ?? '',
  direction: 'all',
  reason: 'all',
  source: 'all',
  pendingDocument: false,
  period: route.day ? { from: route.day, to: route.day, preset: 'custom' } : period,
  sort: 'date',
  dir: 'desc',
  page: 0,
});

/** A span of the shop's days, `YYYY-MM-DD`; an empty end is no bound. */
export interface JournalDays {
  fromDay: string;
  toDay: string;
}

/** The days a period filters on; the whole history has no bounds. */
export const journalDays = (period: PeriodValue): JournalDays =>
  period.preset === 'all-time' ? { fromDay: '', toDay: '' } : { fromDay: period.from, toDay: period.to };

/** The journal's filters as a saved view holds them: only what differs from the start, the period's keys apart. */
export function journalViewQuery(controls: JournalControls): Record<string, string> {
  const query: Record<string, string> = periodQuery(controls.period, JOURNAL_DEFAULT_PRESET);
  if (controls.search.trim() !== '') query.q = controls.search.trim();
  if (controls.direction !== 'all') query.direction = controls.direction;
  if (controls.reason !== 'all') query.reason = controls.reason;
  if (controls.source !== 'all') query.source = controls.source;
  if (controls.pendingDocument) query.pending = '1';
  if (controls.sort !== 'date') query.sort = controls.sort;
  if (controls.dir !== 'desc') query.dir = controls.dir;
  return query;
}

/** The period's keys: remembered by the screen, compared with a view only when it names a period. */
export const JOURNAL_MEMORY_KEYS = ['period', 'from', 'to'];

/** The controls a view's query asks for, read defensively: an unknown value is the default. */
export function controlsOfViewQuery(query: Readonly<Record<string, string>>, now: Date, timeZone: string): JournalControls {
  const known = (values: readonly string[], value: string | undefined) => (value !== undefined && values.includes(value) ? value : 'all');
  return {
    search: query.q ?? '',
    direction: query.direction === 'in' || query.direction === 'out' ? query.direction : 'all',
    reason: known(journalReasons, query.reason),
    source: known(journalSources, query.source),
    pendingDocument: query.pending === '1',
    period: periodFromQuery(new URLSearchParams(query), { presets: JOURNAL_PRESETS, defaultPreset: JOURNAL_DEFAULT_PRESET }, now, timeZone),
    sort: journalSortFields.includes(query.sort as JournalSortField) ? (query.sort as JournalSortField) : 'date',
    dir: query.dir === 'asc' ? 'asc' : 'desc',
    page: 0,
  };
}

// The days are the shop's: they start and end at its midnight, wherever the till's clock is set.
const startOfDay = (day: string, timeZone: string) => (day ? startOfDayIn(day, timeZone) : null);
const endOfDay = (day: string, timeZone: string) => (day ? new Date(startOfDayIn(nextDay(day), timeZone).getTime() - 1) : null);

/** Any change of a filter goes back to the first page. */
export function changeControls(controls: JournalControls, patch: Partial<Omit<JournalControls, 'page'>>): JournalControls {
  return { ...controls, ...patch, page: 0 };
}

export function journalFilterOf(controls: JournalControls, timeZone: string): StockJournalFilter {
  const { fromDay, toDay } = journalDays(controls.period);
  return stockJournalFilter({
    from: startOfDay(fromDay, timeZone),
    to: endOfDay(toDay, timeZone),
    limit: JOURNAL_PAGE,
    offset: controls.page * JOURNAL_PAGE,
    direction: controls.direction === 'all' ? null : controls.direction,
    reasons: controls.reason === 'all' ? [] : [controls.reason],
    sources: controls.source === 'all' ? [] : [controls.source],
    search: controls.search,
    pendingDocument: controls.pendingDocument,
    sort: controls.sort,
    dir: controls.dir,
  });
}

/** The period of the controls' days, when both are set and in order. */
export function periodOf(controls: JournalDays, timeZone: string): { from: Date; to: Date } | null {
  if (!canExport(controls)) return null;
  return { from: startOfDay(controls.fromDay, timeZone)!, to: endOfDay(controls.toDay, timeZone)! };
}

/** The CSV needs a whole period: both days, in order. */
export const canExport = (controls: JournalDays) => controls.fromDay !== '' && controls.toDay !== '' && controls.fromDay <= controls.toDay;

export const pageCount = (total: number) => Math.max(1, Math.ceil(total / JOURNAL_PAGE));

export const journalReasons = stockMovementReasons;
export const journalSources = movementSources;

type Translate = (key: string, values?: Record<string, string>) => string;

/**
 * What a journal row says of why stock moved: a reversal says it cancels the original's reason
 * and gives its own; the origin follows unless it reads the same as the reason ("Vente").
 */
export function movementReasonText(
  movement: { reason: string; source: string; reverses_id: string | null; comment: string | null },
  t: Translate,
): { reason: string; detail: string | null } {
  const reason = t(`stock_exit.reasons.${movement.reason}`);
  if (movement.reverses_id) return { reason: t('stock_movements.reversal_of', { reason }), detail: movement.comment?.trim() || null };
  const source = t(`stock_movements.source_${movement.source}`);
  return { reason, detail: source === reason ? null : source };
}

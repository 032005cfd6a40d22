import { businessDayOf, movementSources, nextDay, startOfDayIn, stockMovementReasons, type JournalSortField } from '@tarvo/caisse-core';
import { stockJournalFilter, type StockJournalFilter } from '../services/query-keys.ts';

export const JOURNAL_PAGE = 50;

/** What the journal's bar holds; days are the shop's days, `YYYY-MM-DD`. */
export interface JournalControls {
  search: string;
  direction: 'all' | 'in' | 'out';
  reason: string;
  source: string;
  pendingDocument: boolean;
  fromDay: string;
  toDay: string;
  sort: JournalSortField;
  dir: 'asc' | 'desc';
  page: number;
}

/** The summary starts on the current month of the shop, up to its today. */
export function monthToDate(now: Date, timeZone: string) {
  const today = businessDayOf(now, timeZone);
  return { fromDay: `${today.slice(0, 8)}01`, toDay: today };
}

export const defaultControls = (route: { search?: string; day?: string } = {}): JournalControls => ({
  search: route.search ?? '',
  direction: 'all',
  reason: 'all',
  source: 'all',
  pendingDocument: false,
  fromDay: route.day ?? '',
  toDay: route.day ?? '',
  sort: 'date',
  dir: 'desc',
  page: 0,
});

// The days are the shop's: they start and end at its midnight, wherever the till's clock is set.
const startOfDay = (day: string, timeZone: string) => (day ? startOfDayIn(day, timeZone) : null);
const endOfDay = (day: string, timeZone: string) => (day ? new Date(startOfDayIn(nextDay(day), timeZone).getTime() - 1) : null);

/** Any change of a filter goes back to the first page. */
export function changeControls(controls: JournalControls, patch: Partial<Omit<JournalControls, 'page'>>): JournalControls {
  return { ...controls, ...patch, page: 0 };
}

export function journalFilterOf(controls: JournalControls, timeZone: string): StockJournalFilter {
  return stockJournalFilter({
    from: startOfDay(controls.fromDay, timeZone),
    to: endOfDay(controls.toDay, timeZone),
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
export function periodOf(controls: Pick<JournalControls, 'fromDay' | 'toDay'>, timeZone: string): { from: Date; to: Date } | null {
  if (!canExport(controls)) return null;
  return { from: startOfDay(controls.fromDay, timeZone)!, to: endOfDay(controls.toDay, timeZone)! };
}

/** The CSV needs a whole period: both days, in order. */
export const canExport = (controls: Pick<JournalControls, 'fromDay' | 'toDay'>) => controls.fromDay !== '' && controls.toDay !== '' && controls.fromDay <= controls.toDay;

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

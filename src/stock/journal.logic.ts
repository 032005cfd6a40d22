import { movementSources, stockMovementReasons, type JournalSortField } from '@tarvo/caisse-core';
import { stockJournalFilter, type StockJournalFilter } from '../services/query-keys.ts';

export const JOURNAL_PAGE = 50;

/** What the journal's bar holds; days are the shop's local days, `YYYY-MM-DD`. */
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

const localDay = (date: Date) =>
  `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')}`;

/** The summary starts on the current month, up to today. */
export const monthToDate = (now: Date) => ({ fromDay: localDay(new Date(now.getFullYear(), now.getMonth(), 1)), toDay: localDay(now) });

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

const startOfDay = (day: string) => (day ? new Date(`${day}T00:00:00`) : null);
const endOfDay = (day: string) => (day ? new Date(`${day}T23:59:59.999`) : null);

/** Any change of a filter goes back to the first page. */
export function changeControls(controls: JournalControls, patch: Partial<Omit<JournalControls, 'page'>>): JournalControls {
  return { ...controls, ...patch, page: 0 };
}

export function journalFilterOf(controls: JournalControls): StockJournalFilter {
  return stockJournalFilter({
    from: startOfDay(controls.fromDay),
    to: endOfDay(controls.toDay),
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
export function periodOf(controls: Pick<JournalControls, 'fromDay' | 'toDay'>): { from: Date; to: Date } | null {
  if (!canExport(controls)) return null;
  return { from: startOfDay(controls.fromDay)!, to: endOfDay(controls.toDay)! };
}

/** The CSV needs a whole period: both days, in order. */
export const canExport = (controls: Pick<JournalControls, 'fromDay' | 'toDay'>) => controls.fromDay !== '' && controls.toDay !== '' && controls.fromDay <= controls.toDay;

export const pageCount = (total: number) => Math.max(1, Math.ceil(total / JOURNAL_PAGE));

export const journalReasons = stockMovementReasons;
export const journalSources = movementSources;

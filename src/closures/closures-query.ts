/** The closures screen's address query: what it reads back defensively and what it writes. */
import { periodFromQuery, periodQuery, PERIOD_PRESETS, startingPeriod, type PeriodPreset, type PeriodValue } from '../list-view/period.ts';
import { CLOSURE_SORT_KEYS, DEFAULT_CLOSURE_SORT, type ClosureSort, type ClosureSortKey } from './closure-list.ts';
import { CLOSURE_SCOPES, type ClosureScope } from './closure-types.ts';

export const CLOSURE_PERIOD_DEFAULT: PeriodPreset = 'last-30-days';
export const CLOSURE_PERIOD_PRESETS: readonly PeriodPreset[] = PERIOD_PRESETS;

export interface ClosuresQuery {
  q: string;
  scope: ClosureScope;
  /** A closer's id, or `automatic`; null for every closer. */
  closer: string | null;
  sort: ClosureSort;
  period: PeriodValue;
}

const CLOSER = /^[A-Za-z0-9_-]{1,64}$/;

function readSort(text: string | null): ClosureSort {
  if (!text) return DEFAULT_CLOSURE_SORT;
  const dir = text.startsWith('-') ? 'desc' : 'asc';
  const key = text.replace(/^-/, '');
  return (CLOSURE_SORT_KEYS as readonly string[]).includes(key) ? { key: key as ClosureSortKey, dir } : DEFAULT_CLOSURE_SORT;
}

export function readClosuresQuery(query: Record<string, string | undefined>, now: Date, timeZone: string): ClosuresQuery {
  const params = new URLSearchParams(Object.entries(query).filter((pair): pair is [string, string] => pair[1] !== undefined));
  const scope = params.get('scope');
  const closer = params.get('closer');
  return {
    q: params.get('q') ?? '',
    scope: (CLOSURE_SCOPES as readonly string[]).includes(scope ?? '') ? (scope as ClosureScope) : 'daily',
    closer: closer !== null && CLOSER.test(closer) ? closer : null,
    sort: readSort(params.get('sort')),
    // An address without a period takes the one last chosen on this screen during the run.
    period: params.has('period')
      ? periodFromQuery(params, { presets: CLOSURE_PERIOD_PRESETS, defaultPreset: CLOSURE_PERIOD_DEFAULT }, now, timeZone)
      : startingPeriod('closures', CLOSURE_PERIOD_DEFAULT, now, timeZone),
  };
}

/** The query's pairs, defaults left out; null clears a pair. */
export function writeClosuresQuery(value: ClosuresQuery): Record<string, string | null> {
  const sorted = value.sort.key === DEFAULT_CLOSURE_SORT.key && value.sort.dir === DEFAULT_CLOSURE_SORT.dir;
  return {
    q: value.q || null,
    scope: value.scope === 'daily' ? null : value.scope,
    closer: value.closer,
    sort: sorted ? null : `${value.sort.dir === 'desc' ? '-' : ''}${value.sort.key}`,
    period: null,
    from: null,
    to: null,
    ...periodQuery(value.period, CLOSURE_PERIOD_DEFAULT),
  };
}

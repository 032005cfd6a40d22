// The journal's filters as its address query, which is also what a saved view of the journal holds.
import { JOURNAL_CHANNELS, JOURNAL_FILTER_KINDS, type JournalChannel, type JournalFilter, type JournalFilterKind } from '@tarvo/caisse-core';
import { DEFAULT_PRESETS, periodFromQuery, periodQuery, type PeriodValue } from '../list-view/period.ts';
import type { ListQuery } from '../list-view/views.ts';

export interface JournalFilterState {
  channel: JournalChannel;
  kinds: ReadonlySet<JournalFilterKind>;
  methods: ReadonlySet<string>;
  operatorId: string;
  registerId: string;
  range: PeriodValue;
}

export const JOURNAL_DEFAULT_PRESET = 'today';
/** The period is remembered apart from the views. */
export const JOURNAL_MEMORY_KEYS = ['period', 'from', 'to'] as const;

const METHOD = /^[a-z0-9_:-]{1,64}$/;
const ID = /^[A-Za-z0-9_-]{1,64}$/;

export const noJournalFilters = (range: PeriodValue): JournalFilterState => ({ channel: 'all', kinds: new Set(), methods: new Set(), operatorId: '', registerId: '', range });

/** The query of the filters: only what differs from the defaults, kinds in their order, methods sorted. */
export function journalQuery(state: JournalFilterState): ListQuery {
  const query: ListQuery = { ...periodQuery(state.range, JOURNAL_DEFAULT_PRESET) };
  if (state.channel !== 'all') query.channel = state.channel;
  if (state.kinds.size > 0) query.kind = JOURNAL_FILTER_KINDS.filter((kind) => state.kinds.has(kind)).join(',');
  if (state.methods.size > 0) query.method = [...state.methods].sort().join(',');
  if (state.operatorId) query.operator = state.operatorId;
  if (state.registerId) query.register = state.registerId;
  return query;
}

const listOf = (text: string | undefined) => (text ? text.split(',').filter(Boolean) : []);

/** The filters an address or a view names; whatever is not understood falls back to its default. */
export function journalFiltersOf(query: ListQuery, now: Date, timeZone: string): JournalFilterState {
  const channel = JOURNAL_CHANNELS.find((known) => known === query.channel) ?? 'all';
  const kinds = new Set(JOURNAL_FILTER_KINDS.filter((kind) => listOf(query.kind).includes(kind)));
  const methods = new Set(listOf(query.method).filter((method) => METHOD.test(method)));
  const idOf = (text: string | undefined) => (text && ID.test(text) ? text : '');
  const range = periodFromQuery(new URLSearchParams(query), { presets: DEFAULT_PRESETS, defaultPreset: JOURNAL_DEFAULT_PRESET }, now, timeZone);
  return { channel, kinds, methods, operatorId: idOf(query.operator), registerId: idOf(query.register), range };
}

/** The rule's filter of the screen's state. */
export const predicateFilter = (state: JournalFilterState): JournalFilter => ({
  channel: state.channel,
  kinds: state.kinds,
  methods: state.methods,
  operatorId: state.operatorId || null,
  registerId: state.registerId || null,
});

/** One for each of channel, kinds, methods, operator and register in use; the period is not a filter here. */
export const activeFilterCount = (state: JournalFilterState) =>
  [state.channel !== 'all', state.kinds.size > 0, state.methods.size > 0, state.operatorId !== '', state.registerId !== ''].filter(Boolean).length;

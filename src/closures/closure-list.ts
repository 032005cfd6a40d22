/** The closures list's own rules: what a row is called, which rows a search keeps, their order. */
import type { ClosureRow, ClosureScope } from './closure-types.ts';

export const CLOSURE_SORT_KEYS = ['closure', 'ht', 'vat', 'ttc'] as const;
export type ClosureSortKey = (typeof CLOSURE_SORT_KEYS)[number];
export interface ClosureSort {
  key: ClosureSortKey;
  dir: 'asc' | 'desc';
}
export const DEFAULT_CLOSURE_SORT: ClosureSort = { key: 'closure', dir: 'desc' };

/** A closure number as printed: six digits. */
export const paddedNumber = (closureNumber: number) => String(closureNumber).padStart(6, '0');

/** Training documents carry this prefix; outside training no such document exists. */
const TRAINING_PREFIX = 'ENT-';

/** A closure number as shown: six digits, behind the training prefix in training. */
export const shownNumber = (closureNumber: number, inTraining: boolean) => `${inTraining ? TRAINING_PREFIX : ''}${paddedNumber(closureNumber)}`;

export const numberLabelKey = (scope: ClosureScope) => `closures.number_${scope}`;

/** The texts a row is found by, written in the interface language. */
export interface RowTexts {
  /** The business date in short form. */
  date: string;
  /** The long date of a day, the month and year of a month, "Exercice clos le …" for a year. */
  title: string;
}

export const isTrainingNumber = (query: string) => query.trim().toUpperCase().startsWith(TRAINING_PREFIX);

export type ClosureSearch = { refused: true } | { refused: false; rows: ClosureRow[] };

/**
 * The rows a search keeps. A row matches by its number only when the query holds a digit: a
 * query of letters has no digits, and an empty digit string would occur in every number.
 */
export function searchClosures(rows: readonly ClosureRow[], query: string, texts: (row: ClosureRow) => RowTexts, inTraining: boolean): ClosureSearch {
  const trimmed = query.trim();
  if (trimmed === '') return { refused: false, rows: [...rows] };
  if (!inTraining && isTrainingNumber(trimmed)) return { refused: true };
  const digits = trimmed.replace(/\D/g, '');
  const lower = trimmed.toLowerCase();
  return {
    refused: false,
    rows: rows.filter((row) => {
      if (digits !== '' && paddedNumber(row.closure_number).includes(digits)) return true;
      const { date, title } = texts(row);
      return date.includes(trimmed) || title.toLowerCase().includes(lower);
    }),
  };
}

const sortValue: Record<ClosureSortKey, (row: ClosureRow) => number> = {
  closure: (row) => row.closure_number,
  ht: (row) => row.ht_cents,
  vat: (row) => row.vat_cents,
  ttc: (row) => row.net_ttc_cents,
};

/** Rows in the chosen order; equal amounts fall back to the newest closure first. */
export function sortClosures(rows: readonly ClosureRow[], sort: ClosureSort): ClosureRow[] {
  const value = sortValue[sort.key];
  const sign = sort.dir === 'asc' ? 1 : -1;
  return [...rows].sort((a, b) => sign * (value(a) - value(b)) || b.closure_number - a.closure_number);
}

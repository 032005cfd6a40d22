// A search is planned once per typed text as small expression trees, then run over every item.
import { barcodeForms } from './barcodeForms.ts';
import type { ParsedQuery } from './query.ts';

export type FieldKind = 'text' | 'identifier';

export interface SearchField {
  name: string;
  kind: FieldKind;
  /** Typos are forgiven on this field in the fuzzy fallback. */
  fuzzy?: boolean;
  /** Holds barcodes: compared through every printed form of a typed code. */
  barcode?: boolean;
}

export interface FieldSet {
  fields: readonly SearchField[];
  nameField: string;
  wordStartFields: readonly string[];
}

/** One item's folded texts per field (several for a field of variants). */
export type SearchDocument = Readonly<Record<string, readonly string[] | undefined>>;

export type TextTest = 'contains' | 'startsWith' | 'equals' | 'wordStart';

export type SearchExpr =
  | { op: 'all' | 'any'; of: SearchExpr[] }
  | { op: TextTest; field: string; term: string }
  | { op: 'similar'; field: string; term: string; threshold: number };

export interface SearchPlan {
  filter: SearchExpr;
  /** Tiers 0, 1 and 2 in order; an item passing none is tier 3. */
  rank: SearchExpr[];
  /** Tried only when the filter finds nothing. */
  fuzzyFilter: SearchExpr | null;
}

export const DEFAULT_FUZZINESS = 0.45;
/** Shorter words are too easily near something else to be forgiven a typo. */
export const FUZZY_MIN_LETTERS = 5;

const everything: SearchExpr = { op: 'all', of: [] };
const any = (of: SearchExpr[]): SearchExpr => ({ op: 'any', of });
const all = (of: SearchExpr[]): SearchExpr => ({ op: 'all', of });
const test = (op: TextTest, fields: readonly string[], term: string) => fields.map((field): SearchExpr => ({ op, field, term }));

const letterCount = (word: string) => word.match(/\p{L}/gu)?.length ?? 0;

/** The word with each pair of adjacent different letters swapped in turn. */
export function swappedForms(word: string): string[] {
  const letters = [...word];
  const forms = new Set<string>();
  for (let i = 0; i + 1 < letters.length; i++) {
    if (letters[i] === letters[i + 1]) continue;
    const swapped = [...letters];
    [swapped[i], swapped[i + 1]] = [swapped[i + 1]!, swapped[i]!];
    forms.add(swapped.join(''));
  }
  return [...forms];
}

export function planSearch(query: ParsedQuery, fieldSet: FieldSet, fuzziness = DEFAULT_FUZZINESS): SearchPlan {
  const { words, folded } = query;
  if (words.length === 0) return { filter: everything, rank: [], fuzzyFilter: null };

  const allFields = fieldSet.fields.map((field) => field.name);
  const identifiers = fieldSet.fields.filter((field) => field.kind === 'identifier').map((field) => field.name);
  const barcodes = fieldSet.fields.filter((field) => field.barcode).map((field) => field.name);
  const fuzzyFields = fieldSet.fields.filter((field) => field.fuzzy).map((field) => field.name);
  const forms = barcodeForms(folded);

  const inSomeField = (word: string) => any(test('contains', allFields, word));
  const everyWordContained = all(words.map(inSomeField));
  const otherBarcodeForms = forms.filter((form) => form !== folded);
  const filter =
    barcodes.length > 0 && otherBarcodeForms.length > 0
      ? any([everyWordContained, ...otherBarcodeForms.flatMap((form) => test('equals', barcodes, form))])
      : everyWordContained;

  const rank = [
    any([...test('equals', identifiers, folded), ...forms.flatMap((form) => test('equals', barcodes, form))]),
    { op: 'startsWith', field: fieldSet.nameField, term: words[0]! } satisfies SearchExpr,
    all(words.map((word) => any(test('wordStart', fieldSet.wordStartFields, word)))),
  ];

  const forgiving = (word: string): SearchExpr =>
    any([
      ...test('contains', allFields, word),
      ...fuzzyFields.map((field): SearchExpr => ({ op: 'similar', field, term: word, threshold: fuzziness })),
      ...swappedForms(word).flatMap((form) => test('contains', fuzzyFields, form)),
    ]);
  const fuzzyFilter = words.some((word) => letterCount(word) >= FUZZY_MIN_LETTERS)
    ? all(words.map((word) => (letterCount(word) >= FUZZY_MIN_LETTERS ? forgiving(word) : inSomeField(word))))
    : null;

  return { filter, rank, fuzzyFilter };
}

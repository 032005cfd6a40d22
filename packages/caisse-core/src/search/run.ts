import { similarToAWord } from './trigrams.ts';
import { planSearch, type FieldSet, type SearchDocument, type SearchExpr } from './plan.ts';
import { parseQuery } from './query.ts';

export type MatchMode = 'exact' | 'fuzzy';

export interface SearchHit<T> {
  item: T;
  tier: number;
}

export interface SearchResult<T> {
  hits: SearchHit<T>[];
  mode: MatchMode;
}

const WORD_BOUNDARY = /[a-z0-9]/;

function startsAWord(text: string, term: string): boolean {
  for (let at = text.indexOf(term); at !== -1; at = text.indexOf(term, at + 1)) {
    if (at === 0 || !WORD_BOUNDARY.test(text[at - 1]!)) return true;
  }
  return false;
}

function holds(text: string, expr: Exclude<SearchExpr, { op: 'all' | 'any' }>): boolean {
  switch (expr.op) {
    case 'contains':
      return text.includes(expr.term);
    case 'startsWith':
      return text.startsWith(expr.term);
    case 'equals':
      return text === expr.term;
    case 'wordStart':
      return startsAWord(text, expr.term);
    case 'similar':
      return similarToAWord(text, expr.term, expr.threshold);
  }
}

export function matches(expr: SearchExpr, document: SearchDocument): boolean {
  if ('of' in expr) return expr.op === 'all' ? expr.of.every((part) => matches(part, document)) : expr.of.some((part) => matches(part, document));
  return (document[expr.field] ?? []).some((text) => holds(text, expr));
}

function tiered<T>(filter: SearchExpr, rank: readonly SearchExpr[], items: readonly T[], documentOf: (item: T) => SearchDocument): SearchHit<T>[] {
  const byTier: SearchHit<T>[][] = Array.from({ length: rank.length + 1 }, () => []);
  for (const item of items) {
    const document = documentOf(item);
    if (!matches(filter, document)) continue;
    const tier = rank.findIndex((expr) => matches(expr, document));
    const at = tier === -1 ? rank.length : tier;
    byTier[at]!.push({ item, tier: at === rank.length ? 3 : at });
  }
  return byTier.flat();
}

/** Hits by tier, items of one tier in their given order; the fuzzy filter only when nothing else matched. */
export function runSearch<T>(
  plan: ReturnType<typeof planSearch>,
  items: readonly T[],
  documentOf: (item: T) => SearchDocument,
): SearchResult<T> {
  const hits = tiered(plan.filter, plan.rank, items, documentOf);
  if (hits.length > 0 || plan.fuzzyFilter === null) return { hits, mode: 'exact' };
  const fuzzy = tiered(plan.fuzzyFilter, plan.rank, items, documentOf);
  return { hits: fuzzy, mode: fuzzy.length > 0 ? 'fuzzy' : 'exact' };
}

/** Parse, plan and run in one call, for callers that search once per typed text. */
export function searchItems<T>(text: string, items: readonly T[], documentOf: (item: T) => SearchDocument, fieldSet: FieldSet): SearchResult<T> {
  return runSearch(planSearch(parseQuery(text), fieldSet), items, documentOf);
}

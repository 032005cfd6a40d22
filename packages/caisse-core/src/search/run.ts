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

type Test = (text: string) => boolean;

function textTest(expr: Exclude<SearchExpr, { op: 'all' | 'any' }>): Test {
  const { term } = expr;
  switch (expr.op) {
    case 'contains':
      return (text) => text.includes(term);
    case 'startsWith':
      return (text) => text.startsWith(term);
    case 'equals':
      return (text) => text === term;
    case 'wordStart':
      return (text) => startsAWord(text, term);
    case 'similar':
      return (text) => similarToAWord(text, term, expr.threshold);
  }
}

export type DocumentTest = (document: SearchDocument) => boolean;

/** Turns an expression into one function, built once per plan and run on every document. */
export function compileExpr(expr: SearchExpr): DocumentTest {
  if ('of' in expr) {
    const parts = expr.of.map(compileExpr);
    return expr.op === 'all' ? (document) => parts.every((part) => part(document)) : (document) => parts.some((part) => part(document));
  }
  const test = textTest(expr);
  const { field } = expr;
  return (document) => {
    const texts = document[field];
    if (texts === undefined) return false;
    for (const text of texts) if (test(text)) return true;
    return false;
  };
}

function tiered<T>(filter: SearchExpr, rank: readonly SearchExpr[], items: readonly T[], documentOf: (item: T) => SearchDocument): SearchHit<T>[] {
  const passes = compileExpr(filter);
  const tiers = rank.map(compileExpr);
  const byTier: SearchHit<T>[][] = Array.from({ length: rank.length + 1 }, () => []);
  for (const item of items) {
    const document = documentOf(item);
    if (!passes(document)) continue;
    const tier = tiers.findIndex((test) => test(document));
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

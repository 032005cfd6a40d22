import { aliasesOf, leafNameOf, matchesWord, termsOf, wordsOf, type ClassificationNode, type NodeWords } from './node.ts';
import { foldedWords } from '../../text/headerFold.ts';

export const MAX_LEAF_RESULTS = 25;
export const MAX_BRANCH_RESULTS = 4;
export const MAX_TYPO_RESULTS = 20;
/** Shorter terms are too ambiguous to forgive a typo in. */
export const TYPO_MIN_TERM_LENGTH = 4;

export interface ClassificationHit {
  node: ClassificationNode;
  score: number;
  /** Aliases that matched when no term matched the leaf name itself; the row then says so. */
  aliasHint: string[] | null;
}

/** Display groups: branches read as "families", leaves as "classes". */
export type ResultGroup = 'classes' | 'families';

export interface ClassificationSearch {
  terms: string[];
  leaves: ClassificationHit[];
  branches: ClassificationHit[];
  /** Order of the groups on screen. */
  groups: ResultGroup[];
  /** Nothing matched exactly: these are the closest leaves within one typo. */
  fuzzy: boolean;
}

const byScoreThenName = (a: ClassificationHit, b: ClassificationHit) =>
  b.score - a.score || leafNameOf(a.node).localeCompare(leafNameOf(b.node));

function aliasHintOf(node: ClassificationNode, words: NodeWords, terms: readonly string[]): string[] | null {
  const termMatchesAlias = terms.some((term) => matchesWord(term, words.alias));
  const termMatchesName = terms.some((term) => matchesWord(term, words.leafName));
  if (!termMatchesAlias || termMatchesName) return null;
  return aliasesOf(node).filter((alias) => terms.some((term) => matchesWord(term, foldedWords(alias))));
}

function exactHit(node: ClassificationNode, terms: readonly string[]): (ClassificationHit & { matched: number }) | null {
  const words = wordsOf(node);
  const matched = terms.filter((term) => matchesWord(term, words.path)).length;
  if (matched === 0) return null;
  const leafHits = terms.filter((term) => matchesWord(term, words.leaf)).length;
  const startingLeafWords = words.leaf.filter((word) => terms.some((term) => word.startsWith(term))).length;
  const share = words.leaf.length === 0 ? 0 : startingLeafWords / words.leaf.length;
  const score =
    matched * 10_000 * terms.length +
    leafHits * 10_000 +
    (node.preferred ? 5_000 : 0) +
    1_000 * share -
    (node.is_leaf ? 0 : 7_000) -
    node.depth;
  return { node, score, matched, aliasHint: aliasHintOf(node, words, terms) };
}

/**
 * Whether some start of `word` is within one edit (insertion, deletion or substitution) of
 * `term`: what is typed may stop early, the rest of the word is not a mistake.
 */
export function withinOneEditOfWordStart(term: string, word: string): boolean {
  if (word.startsWith(term)) return true;
  const sameLength = word.slice(0, term.length);
  if (sameLength.length === term.length) {
    let differences = 0;
    for (let i = 0; i < term.length && differences <= 1; i++) if (term[i] !== sameLength[i]) differences++;
    if (differences <= 1) return true;
  }
  // One letter too many in the term.
  for (let i = 0; i < term.length; i++) if (word.startsWith(term.slice(0, i) + term.slice(i + 1))) return true;
  // One letter missing from the term.
  const longer = word.slice(0, term.length + 1);
  if (longer.length === term.length + 1) {
    for (let i = 0; i <= term.length; i++) if (longer.slice(0, i) + longer.slice(i + 1) === term) return true;
  }
  return false;
}

function typoHits(nodes: readonly ClassificationNode[], terms: readonly string[]): ClassificationHit[] {
  const forgiving = terms.filter((term) => term.length >= TYPO_MIN_TERM_LENGTH);
  if (forgiving.length === 0) return [];
  const hits: ClassificationHit[] = [];
  for (const node of nodes) {
    if (!node.is_leaf) continue;
    const words = wordsOf(node).path;
    const matched = forgiving.filter((term) => words.some((word) => withinOneEditOfWordStart(term, word))).length;
    if (matched === 0) continue;
    hits.push({ node, score: matched * 1_000 + (node.preferred ? 100 : 0) - node.depth, aliasHint: null });
  }
  return hits.sort(byScoreThenName).slice(0, MAX_TYPO_RESULTS);
}

/** The picker's search over the flat tree: best leaves and branches, or the closest leaves when nothing matches. */
export function searchClassification(nodes: readonly ClassificationNode[], query: string): ClassificationSearch {
  const terms = termsOf(query);
  if (terms.length === 0) return { terms, leaves: [], branches: [], groups: [], fuzzy: false };
  const hits = nodes.map((node) => exactHit(node, terms)).filter((hit) => hit !== null);
  if (hits.length === 0) {
    const leaves = typoHits(nodes, terms);
    return { terms, leaves, branches: [], groups: leaves.length > 0 ? ['classes'] : [], fuzzy: true };
  }
  hits.sort(byScoreThenName);
  const leafHits = hits.filter((hit) => hit.node.is_leaf).slice(0, MAX_LEAF_RESULTS);
  const branchHits = hits.filter((hit) => !hit.node.is_leaf).slice(0, MAX_BRANCH_RESULTS);
  const leafMatchedAll = leafHits.some((hit) => hit.matched === terms.length);
  const groups: ResultGroup[] =
    branchHits.length === 0 ? ['classes'] : leafHits.length === 0 ? ['families'] : leafMatchedAll ? ['classes', 'families'] : ['families', 'classes'];
  const strip = ({ node, score, aliasHint }: ClassificationHit) => ({ node, score, aliasHint });
  return { terms, leaves: leafHits.map(strip), branches: branchHits.map(strip), groups, fuzzy: false };
}

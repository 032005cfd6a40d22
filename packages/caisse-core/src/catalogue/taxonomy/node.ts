import { foldedWords } from '../../text/headerFold.ts';

/** One node of the classification tree as the service lists it (families, classes, bricks). */
export interface ClassificationNode {
  id: number;
  /** Names from the root, joined by " > ". */
  path: string;
  /** 1 for a root. */
  depth: number;
  /** A brick: what an article precisely is. */
  is_leaf: boolean;
  /** The shop's trades favour it. */
  preferred: boolean;
  /** Other names, as one text (comma separated). */
  aliases: string | null;
  /** The shop shelf that groups it, when any. */
  category_code: string | null;
}

export const PATH_SEPARATOR = ' > ';

export const pathParts = (path: string): string[] => path.split(PATH_SEPARATOR);

/** The node's own name: the last part of its path. */
export const leafNameOf = (node: Pick<ClassificationNode, 'path'>): string => pathParts(node.path).at(-1) ?? '';

/** Each alias as written, for showing which one matched. */
export const aliasesOf = (node: Pick<ClassificationNode, 'aliases'>): string[] =>
  (node.aliases ?? '')
    .split(',')
    .map((alias) => alias.trim())
    .filter((alias) => alias !== '');

/** Folded words of a node, computed once per node and search. */
export interface NodeWords {
  path: string[];
  leaf: string[];
  /** Words of the leaf name only, aliases left out. */
  leafName: string[];
  alias: string[];
}

// A tree is searched at every keystroke: each node is folded once, for as long as it lives.
const foldedNodes = new WeakMap<ClassificationNode, NodeWords>();

export function wordsOf(node: ClassificationNode): NodeWords {
  const known = foldedNodes.get(node);
  if (known) return known;
  const alias = foldedWords(node.aliases ?? '');
  const leafName = foldedWords(leafNameOf(node));
  const words = { path: [...foldedWords(node.path), ...alias], leaf: [...leafName, ...alias], leafName, alias };
  foldedNodes.set(node, words);
  return words;
}

/** The picker's terms: folded, split on anything other than a to z and 0 to 9, each once. */
export const termsOf = (query: string): string[] => [...new Set(foldedWords(query))];

/** A term matches a word when the word starts with it. */
export const matchesWord = (term: string, words: readonly string[]): boolean => words.some((word) => word.startsWith(term));

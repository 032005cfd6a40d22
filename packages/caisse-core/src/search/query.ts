import { foldSearch } from '../text/searchFold.ts';

export const MAX_QUERY_WORDS = 6;
export const MAX_WORD_LENGTH = 40;

export interface ParsedQuery {
  /** The whole text folded, trimmed, blanks collapsed. */
  folded: string;
  /** Distinct words, stripped of signs at both ends, at most six. */
  words: string[];
}

const EDGE_SIGNS = /^[^\p{L}\p{N}]+|[^\p{L}\p{N}]+$/gu;

export function parseQuery(text: string): ParsedQuery {
  const folded = foldSearch(text).trim().replace(/\s+/gu, ' ');
  const words = new Set<string>();
  for (const part of folded.split(' ')) {
    if (words.size === MAX_QUERY_WORDS) break;
    const word = part.replace(EDGE_SIGNS, '').slice(0, MAX_WORD_LENGTH);
    if (word !== '') words.add(word);
  }
  return { folded, words: [...words] };
}

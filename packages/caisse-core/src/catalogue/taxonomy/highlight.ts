import { foldHeader } from '../../text/headerFold.ts';

export interface HighlightSegment {
  text: string;
  hit: boolean;
}

/** How many characters of `word` (as written) it takes to cover `length` folded characters. */
function writtenLength(word: string, length: number): number {
  let folded = 0;
  let index = 0;
  for (const char of word) {
    if (folded >= length) break;
    folded += foldHeader(char).length;
    index += char.length;
  }
  return index;
}

/** Splits a name into plain and highlighted parts: a typed term is marked where it starts a word. */
export function highlightTerms(name: string, terms: readonly string[]): HighlightSegment[] {
  const segments: HighlightSegment[] = [];
  let cursor = 0;
  const push = (text: string, hit: boolean) => {
    if (text === '') return;
    const last = segments.at(-1);
    if (last && last.hit === hit) last.text += text;
    else segments.push({ text, hit });
  };
  for (const match of name.matchAll(/[\p{L}\p{N}]+/gu)) {
    const word = match[0];
    const folded = foldHeader(word).replace(/ /g, '');
    const longest = terms.filter((term) => term !== '' && folded.startsWith(term)).reduce((best, term) => Math.max(best, term.length), 0);
    if (longest === 0) continue;
    const start = match.index;
    const end = start + writtenLength(word, longest);
    push(name.slice(cursor, start), false);
    push(name.slice(start, end), true);
    cursor = end;
  }
  push(name.slice(cursor), false);
  return segments;
}

// Trigram similarity for the fuzzy fallback. Slices are cached because the same catalogue texts
// are compared with every typed word; each cache starts over at its cap so a long session
// cannot grow it without bound.

export const TRIGRAM_CACHE_LIMIT = 100_000;

type Slices = ReadonlySet<string>;

const RUNS = /[\p{L}\p{N}]+/gu;
const byWord = new Map<string, Slices>();
const byText = new Map<string, readonly Slices[]>();

function remember<V>(cache: Map<string, V>, key: string, value: V): V {
  if (cache.size >= TRIGRAM_CACHE_LIMIT) cache.clear();
  cache.set(key, value);
  return value;
}

/** Runs of letters and digits, each padded two blanks before and one after, cut in threes. */
export function trigramsOf(text: string): Slices {
  const cached = byWord.get(text);
  if (cached) return cached;
  const slices = new Set<string>();
  for (const run of text.match(RUNS) ?? []) {
    const padded = `  ${run} `;
    for (let start = 0; start + 3 <= padded.length; start++) slices.add(padded.slice(start, start + 3));
  }
  return remember(byWord, text, slices);
}

function jaccard(a: Slices, b: Slices): number {
  if (a.size === 0 || b.size === 0) return 0;
  let shared = 0;
  for (const slice of a) if (b.has(slice)) shared++;
  return shared / (a.size + b.size - shared);
}

/** Shared slices over the slices of either; 0 when either text has none. */
export function trigramSimilarity(a: string, b: string): number {
  return jaccard(trigramsOf(a), trigramsOf(b));
}

/** Whether some word of the text (run of letters and digits) is at least this similar to the term. */
export function similarToAWord(text: string, term: string, threshold: number): boolean {
  const words = byText.get(text) ?? remember(byText, text, (text.match(RUNS) ?? []).map(trigramsOf));
  const ofTerm = trigramsOf(term);
  // The size ratio bounds the similarity: no need to count when it is already too low.
  return words.some((ofWord) => Math.min(ofWord.size, ofTerm.size) / Math.max(ofWord.size, ofTerm.size) >= threshold && jaccard(ofWord, ofTerm) >= threshold);
}

/** Entries held by the word and the text caches. */
export function trigramCacheSize(): { words: number; texts: number } {
  return { words: byWord.size, texts: byText.size };
}

export function clearTrigramCache(): void {
  byWord.clear();
  byText.clear();
}

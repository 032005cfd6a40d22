// Trigram similarity for the fuzzy fallback. Slices are cached per text because the same
// catalogue words are compared with every typed word; the cache starts over past its cap so
// a long session cannot grow it without bound.

export const TRIGRAM_CACHE_LIMIT = 100_000;

const RUNS = /[\p{L}\p{N}]+/gu;
const cache = new Map<string, ReadonlySet<string>>();

/** Runs of letters and digits, each padded two blanks before and one after, cut in threes. */
export function trigramsOf(text: string): ReadonlySet<string> {
  const cached = cache.get(text);
  if (cached) return cached;
  const slices = new Set<string>();
  for (const run of text.match(RUNS) ?? []) {
    const padded = `  ${run} `;
    for (let start = 0; start + 3 <= padded.length; start++) slices.add(padded.slice(start, start + 3));
  }
  if (cache.size >= TRIGRAM_CACHE_LIMIT) cache.clear();
  cache.set(text, slices);
  return slices;
}

/** Shared slices over the slices of either (Jaccard); 0 when either text has none. */
export function trigramSimilarity(a: string, b: string): number {
  const ofA = trigramsOf(a);
  const ofB = trigramsOf(b);
  if (ofA.size === 0 || ofB.size === 0) return 0;
  let shared = 0;
  for (const slice of ofA) if (ofB.has(slice)) shared++;
  return shared / (ofA.size + ofB.size - shared);
}

export function trigramCacheSize(): number {
  return cache.size;
}

export function clearTrigramCache(): void {
  cache.clear();
}

import { foldSearch, type HelpIndexEntry } from '@tarvo/caisse-core';

// Where a word is found says how well the article fits: its title first, then what it is
// known by, then its sections, then its answer.
const WEIGHTS = { title: 8, keywords: 4, headings: 2, short_answer: 1 } as const;
type Field = keyof typeof WEIGHTS;

const wordsOf = (text: string) => foldSearch(text).split(/[^\p{L}\p{N}]+/u).filter(Boolean);
// A field as its words each led by a blank, so that a typed word matches the start of one of them.
const spaced = (text: string) => ` ${wordsOf(text).join(' ')}`;

const fieldTexts = (entry: HelpIndexEntry): Record<Field, string> => ({
  title: spaced(entry.title),
  keywords: spaced(entry.keywords.join(' ')),
  headings: spaced(entry.headings.join(' ')),
  short_answer: spaced(entry.short_answer),
});

/**
 * The entries holding every word of the query at the start of a word of one of their fields, best
 * first: each word scores by the best field it is found in, ties in index order.
 */
export function searchHelp(entries: readonly HelpIndexEntry[], query: string): HelpIndexEntry[] {
  const words = wordsOf(query);
  if (words.length === 0) return [];
  const scored: { entry: HelpIndexEntry; score: number; position: number }[] = [];
  entries.forEach((entry, position) => {
    const texts = fieldTexts(entry);
    let score = 0;
    for (const word of words) {
      const best = Math.max(0, ...(Object.keys(WEIGHTS) as Field[]).filter((field) => texts[field].includes(` ${word}`)).map((field) => WEIGHTS[field]));
      if (best === 0) return;
      score += best;
    }
    scored.push({ entry, score, position });
  });
  return scored.sort((a, b) => b.score - a.score || a.position - b.position).map(({ entry }) => entry);
}

export interface Rubric {
  name: string;
  entries: HelpIndexEntry[];
}

/** The rubrics in the order the index first names them, each with its articles in index order. */
export function rubricsOf(entries: readonly HelpIndexEntry[]): Rubric[] {
  const rubrics = new Map<string, HelpIndexEntry[]>();
  for (const entry of entries) {
    const list = rubrics.get(entry.rubric) ?? [];
    list.push(entry);
    rubrics.set(entry.rubric, list);
  }
  return [...rubrics].map(([name, list]) => ({ name, entries: list }));
}

import {
  foldHeader, foldedWords, leafNameOf, PATH_SEPARATOR, termsOf, wordsOf,
  type ClassificationNode, type ClassificationSuggestion,
} from '@tarvo/caisse-core';

/** More bricks than this for one name: the name is too vague to choose from. */
const MAX_CANDIDATES = 3;
/** Short words (articles, sizes) say nothing about what a thing is. */
const MIN_TERM_LENGTH = 3;

// A name's word and a tree word name the same thing when the tree word starts with it, or when it
// is the tree word with a plural ending: "casque" for "casques", "pneus" for "pneu".
const sameWord = (term: string, word: string) =>
  word.startsWith(term) || (word.length >= 4 && term.length === word.length + 1 && term.startsWith(word));

/** Bricks for an article's name: those whose own name (or alias) shares the most words with it. */
export function suggestClassification(nodes: readonly ClassificationNode[], name: string): ClassificationSuggestion {
  const terms = termsOf(name).filter((term) => term.length >= MIN_TERM_LENGTH && !/^\d+$/.test(term));
  if (terms.length === 0) return { status: 'unclear_name', candidates: [], family: null };
  const scored = nodes.map((node) => {
    const words = wordsOf(node);
    // A word of the brick's own name weighs more than one of its aliases.
    const hits = terms.reduce(
      (sum, term) => sum + (words.leafName.some((word) => sameWord(term, word)) ? 2 : words.alias.some((word) => sameWord(term, word)) ? 1 : 0),
      0,
    );
    return { node, hits };
  });

  const bestLeaf = Math.max(0, ...scored.filter(({ node }) => node.is_leaf).map(({ hits }) => hits));
  const bestBranch = scored
    .filter(({ node, hits }) => !node.is_leaf && hits > 0 && hits >= bestLeaf)
    .sort((a, b) => b.hits - a.hits || b.node.depth - a.node.depth)[0];
  const family = bestBranch ? { id: bestBranch.node.id, path: bestBranch.node.path } : null;
  if (bestLeaf === 0) return { status: 'nothing', candidates: [], family };
  const leaves = scored
    .filter(({ node, hits }) => node.is_leaf && hits === bestLeaf)
    .map(({ node }) => node)
    .sort((a, b) => Number(b.preferred) - Number(a.preferred) || leafNameOf(a).localeCompare(leafNameOf(b)));
  if (leaves.length > MAX_CANDIDATES) return { status: 'unclear_name', candidates: [], family: family ?? sharedParent(nodes, leaves) };
  return {
    status: 'found',
    candidates: leaves.map((node) => ({ gpc_category_id: node.id, path: node.path, category_code: node.category_code })),
    family: null,
  };
}

/** The class all these bricks sit in, when they share one. */
function sharedParent(nodes: readonly ClassificationNode[], leaves: readonly ClassificationNode[]): { id: number; path: string } | null {
  const parents = new Set(leaves.map((leaf) => leaf.path.slice(0, leaf.path.lastIndexOf(PATH_SEPARATOR))));
  if (parents.size !== 1) return null;
  const parent = nodes.find((node) => node.path === [...parents][0]);
  return parent ? { id: parent.id, path: parent.path } : null;
}

/** A brand the shop already sells whose name stands as whole words in the article's name. */
export function suggestBrand(knownBrands: readonly string[], name: string): string | null {
  const folded = ` ${foldHeader(name)} `;
  const found = knownBrands
    .filter((brand) => foldedWords(brand).length > 0 && folded.includes(` ${foldHeader(brand)} `))
    .sort((a, b) => foldHeader(b).length - foldHeader(a).length);
  return found[0] ?? null;
}

// The classification leaves price rules expand categories with, from the taxonomy's tree. An id
// the tree does not know still stands for itself, so an article classified under it matches.

import type { LeafResolver } from '@tarvo/caisse-core';
import { leafIdsOfClassification } from '../catalogue/taxonomy/tree.ts';

export const classificationLeaves: LeafResolver = (id) => {
  const leaves = leafIdsOfClassification(id);
  return leaves.length > 0 ? leaves : [id];
};

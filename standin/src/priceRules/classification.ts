// The classification tree the price rules expand categories with. The tree belongs to the
// taxonomy; this reads it when its table is there and otherwise lets every id stand for itself.

import { leafResolverOf, type LeafResolver } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';

export const CLASSIFICATION_TABLE = 'gpc_categories';

interface NodeRow {
  id: number;
  path: string;
  is_leaf: number;
}

export function classificationLeaves(db: Db): LeafResolver {
  const present = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?").get(CLASSIFICATION_TABLE);
  if (!present) return (id) => [id];
  const rows = db.prepare(`SELECT id, path, is_leaf FROM ${CLASSIFICATION_TABLE}`).all() as NodeRow[];
  return leafResolverOf(rows.map((row) => ({ id: row.id, path: row.path, is_leaf: Boolean(row.is_leaf) })));
}

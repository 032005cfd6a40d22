import type { Statement } from 'better-sqlite3';
import type { Db } from './database.ts';

const compiled = new WeakMap<Db, Map<string, Statement>>();

/**
 * The connection's compiled form of a fixed SQL text, compiled on first use and kept: a path run on
 * every request (a sale, its journal entry, its key) then skips SQLite's parser and planner. Only
 * for SQL written in the code, never text built from input.
 */
export function statement(db: Db, sql: string): Statement {
  let cache = compiled.get(db);
  if (!cache) {
    cache = new Map();
    compiled.set(db, cache);
  }
  let prepared = cache.get(sql);
  if (!prepared) {
    prepared = db.prepare(sql);
    cache.set(sql, prepared);
  }
  return prepared;
}

import Database from 'better-sqlite3';
import { foldSearch } from '@tarvo/caisse-core';
import { migrations } from './migrations.ts';

export type Db = Database.Database;

/** Opens (creating when missing) the shop's database in WAL mode and brings its schema up to date. */
export function openDatabase(file: string): Db {
  const db = new Database(file);
  db.pragma('journal_mode = WAL');
  db.pragma('foreign_keys = ON');
  db.pragma('busy_timeout = 5000');
  // Folded search columns are computed by SQLite from this function on every connection.
  db.function('search_fold', { deterministic: true }, (text: unknown) => (typeof text === 'string' ? foldSearch(text.trim()) : null));
  migrate(db);
  return db;
}

export function migrate(db: Db, steps: readonly string[] = migrations): void {
  const applied = db.pragma('user_version', { simple: true }) as number;
  if (applied > steps.length) {
    throw new Error(`database schema ${applied} is newer than this stand-in knows (${steps.length})`);
  }
  steps.slice(applied).forEach((sql, index) => {
    db.transaction(() => {
      db.exec(sql);
      db.pragma(`user_version = ${applied + index + 1}`);
    })();
  });
}

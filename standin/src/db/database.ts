import Database from 'better-sqlite3';
import { foldSearch } from '@tarvo/caisse-core';
import { migrations } from './migrations.ts';

export type Db = Database.Database;

// Statements kept per connection: the distinct SQL texts of the code, and of the few lists built
// with a mark per item, stay far below this.
const KEPT_STATEMENTS = 2000;

/**
 * Makes `db.prepare` hand back the statement it compiled for the same text before, so that a path
 * run on every request (a sale, its stock, its journal entry, its key) skips SQLite's parser and
 * planner. A kept statement is handed back in its default mode, whatever a caller set before.
 */
function keepPreparedStatements(db: Db): void {
  const compile = db.prepare.bind(db);
  const kept = new Map<string, Database.Statement>();
  db.prepare = ((sql: string) => {
    let statement = kept.get(sql);
    if (!statement) {
      if (kept.size >= KEPT_STATEMENTS) kept.delete(kept.keys().next().value!);
      statement = compile(sql);
      kept.set(sql, statement);
    } else if (statement.reader) {
      statement.pluck(false).expand(false).raw(false);
    }
    return statement;
  }) as Db['prepare'];
}

/**
 * Opens (creating when missing) the shop's database and brings its schema up to date. In WAL mode
 * with `synchronous = NORMAL` a commit is written to the log before it returns and survives the
 * process ending at any point; only a power cut before the operating system writes the log out can
 * lose the last commits (`FULL` would wait for the disk on every sale). The log is copied into the
 * database, with the disk waits that takes, every 10,000 pages (about 40 MB, a few hundred sales)
 * rather than every 1,000: how often that happens changes nothing of what a commit keeps.
 */
export function openDatabase(file: string): Db {
  const db = new Database(file);
  keepPreparedStatements(db);
  db.pragma('journal_mode = WAL');
  db.pragma('synchronous = NORMAL');
  db.pragma('wal_autocheckpoint = 10000');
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

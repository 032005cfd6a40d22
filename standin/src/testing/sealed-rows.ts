import type { Db } from '../db/database.ts';

/**
 * Runs `edit` with the triggers that keep the given tables final lifted, then puts them back: what
 * someone holding the database file could do, for tests that fake a record or show that an edit
 * behind the service's back changes nothing it reports.
 */
export function editBehindTheService(db: Db, tables: readonly string[], edit: () => void): void {
  const marks = tables.map(() => '?').join(',');
  const triggers = db.prepare(`SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name IN (${marks})`).all(...tables) as { name: string; sql: string }[];
  db.transaction(() => {
    for (const trigger of triggers) db.exec(`DROP TRIGGER "${trigger.name}"`);
    edit();
    for (const trigger of triggers) db.exec(trigger.sql);
  })();
}

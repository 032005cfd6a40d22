import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, expect, test } from 'vitest';
import { migrations } from './migrations.ts';
import { migrate, openDatabase } from './database.ts';
import { loadOrCreateSigningKey } from '../security/signing-key.ts';

const folders: string[] = [];
const folder = () => {
  const made = mkdtempSync(join(tmpdir(), 'standin-db-'));
  folders.push(made);
  return made;
};
afterEach(() => folders.splice(0).forEach((made) => rmSync(made, { recursive: true, force: true })));

test('an empty folder gets the whole schema in WAL mode, and opening again changes nothing', () => {
  const file = join(folder(), 'standin.sqlite');
  const db = openDatabase(file);
  expect(db.pragma('user_version', { simple: true })).toBe(migrations.length);
  expect(db.pragma('journal_mode', { simple: true })).toBe('wal');
  db.prepare("INSERT INTO companies (id, name, created_at) VALUES ('c', 'C', 'now')").run();
  db.close();
  const again = openDatabase(file);
  expect(again.prepare('SELECT count(*) AS n FROM companies').get()).toEqual({ n: 1 });
  again.close();
});

test('a statement is compiled once per text and handed back in its default mode, whatever the last caller set', () => {
  const db = openDatabase(join(folder(), 'standin.sqlite'));
  db.prepare("INSERT INTO companies (id, name, created_at) VALUES ('c', 'C', 'now')").run();
  const sql = 'SELECT id, name FROM companies';
  expect(db.prepare(sql)).toBe(db.prepare(sql));
  expect(db.prepare(sql).pluck().get()).toBe('c');
  expect(db.prepare(sql).get()).toEqual({ id: 'c', name: 'C' });
  expect(db.prepare(sql).raw().get()).toEqual(['c', 'C']);
  expect(db.prepare(sql).get()).toEqual({ id: 'c', name: 'C' });
  db.close();
});

test('only the missing steps run, and a schema newer than the code is refused', () => {
  const db = openDatabase(join(folder(), 'standin.sqlite'));
  migrate(db, [...migrations, 'CREATE TABLE later (id INTEGER)']);
  expect(db.pragma('user_version', { simple: true })).toBe(migrations.length + 1);
  expect(() => migrate(db)).toThrow(/newer than this stand-in knows/);
  db.close();
});

test('a failing step leaves the previous version in place', () => {
  const db = openDatabase(join(folder(), 'standin.sqlite'));
  expect(() => migrate(db, [...migrations, 'CREATE TABLE ok (id INTEGER); NOT SQL'])).toThrow();
  expect(db.pragma('user_version', { simple: true })).toBe(migrations.length);
  expect(db.prepare("SELECT name FROM sqlite_master WHERE name = 'ok'").get()).toBeUndefined();
  db.close();
});

test('the signing key is made once, owner-only, and read back the same', () => {
  const data = folder();
  const key = loadOrCreateSigningKey(data);
  expect(statSync(join(data, 'signing-key')).mode & 0o777).toBe(0o600);
  expect(loadOrCreateSigningKey(data).equals(key)).toBe(true);
  expect(key.length).toBe(32);
});

import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from 'vitest';
import { sharedErrorRows } from '../errors/shared-errors.ts';
import * as shellTables from '../errors/shell-tables.ts';
import { reachabilityKeys } from './service-reachability.ts';

const languages = ['fr', 'en', 'it', 'es', 'de', 'nl', 'pl', 'pt'];
const locales = join(import.meta.dirname, '..', 'i18n', 'locales');

function textOf(language: string, key: string): unknown {
  const [namespace, ...name] = key.split('.');
  const texts = JSON.parse(readFileSync(join(locales, language, `${namespace}.json`), 'utf8')) as Record<string, unknown>;
  return name.reduce<unknown>((node, part) => (node as Record<string, unknown> | undefined)?.[part], texts);
}

test('every key the shell services show has a text in all eight languages', () => {
  const keys = new Set<string>([
    ...sharedErrorRows.map((row) => row.key),
    ...Object.values(shellTables).flatMap((table) => [table.defaultKey, ...table.rows.map((row) => row.key)]),
    ...Object.values(reachabilityKeys),
    'connectivity.offline',
    'connectivity.offline_short',
    'connectivity.back',
  ]);
  const missing = languages.flatMap((language) => [...keys].filter((key) => typeof textOf(language, key) !== 'string').map((key) => `${language}/${key}`));
  expect(missing).toEqual([]);
});

import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { journalSortFields, manualReasonTable, movementSources, reasonGroups, stockMovementReasons } from '@tarvo/caisse-core';
import { expect, test } from 'vitest';
import { entryOf } from '../navigation/registry.ts';
import { documentRefusalRows } from './document-refusals.ts';
import { adjustRefusalRows, reverseRefusalRows } from './stock-errors.ts';

const languages = ['fr', 'en', 'it', 'es', 'de', 'nl', 'pl', 'pt'];
const locales = join(import.meta.dirname, '..', 'i18n', 'locales');

const tree = (language: string, namespace: string) => JSON.parse(readFileSync(join(locales, language, `${namespace}.json`), 'utf8')) as Record<string, unknown>;
const textOf = (language: string, key: string) => {
  const [namespace, ...name] = key.split('.');
  return name.reduce<unknown>((node, part) => (node as Record<string, unknown> | undefined)?.[part], tree(language, namespace!));
};

test('every text the stock screens show exists in all eight languages', () => {
  const sources = readdirSync(import.meta.dirname).filter((name) => name.endsWith('.tsx')).map((name) => readFileSync(join(import.meta.dirname, name), 'utf8'));
  const literal = sources.flatMap((source) => [...source.matchAll(/\bt\('([a-z_]+\.[a-z_.]+)'/g)].map((match) => match[1]!));
  const keys = new Set([
    ...literal,
    entryOf('sorties').navKey,
    entryOf('sorties').titleKey,
    ...stockMovementReasons.map((reason) => `stock_exit.reasons.${reason}`),
    ...reasonGroups.map((group) => `stock_exit.groups.${group}`),
    ...manualReasonTable.flatMap((row) => (row.note ? [`stock_exit.note_${row.note}`] : [])),
    ...movementSources.map((source) => `stock_movements.source_${source}`),
    ...journalSortFields.flatMap((field) => [`stock_movements.sort_${field}_asc`, `stock_movements.sort_${field}_desc`]),
    ...[...adjustRefusalRows, ...reverseRefusalRows, ...documentRefusalRows].map((row) => row.key),
  ]);
  expect(literal.length).toBeGreaterThan(50);
  const missing = languages.flatMap((language) => [...keys].filter((key) => typeof textOf(language, key) !== 'string').map((key) => `${language}/${key}`));
  expect(missing).toEqual([]);
});

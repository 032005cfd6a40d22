import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { journalSortFields, manualReasonTable, movementSources, reasonGroups, stockMovementReasons } from '@tarvo/caisse-core';
import { expect, test } from 'vitest';
import { entryOf } from '../navigation/registry.ts';
import { adjustRefusalRows, documentRefusalRows, reverseRefusalRows } from './stock-errors.ts';

const languages = ['fr', 'en', 'it', 'es', 'de', 'nl', 'pl', 'pt'];
const namespaces = ['stock_exit', 'stock_adjust', 'stock_movement', 'stock_movements'];
const locales = join(import.meta.dirname, '..', 'i18n', 'locales');

const tree = (language: string, namespace: string) => JSON.parse(readFileSync(join(locales, language, `${namespace}.json`), 'utf8')) as Record<string, unknown>;
const textOf = (language: string, key: string) => {
  const [namespace, ...name] = key.split('.');
  return name.reduce<unknown>((node, part) => (node as Record<string, unknown> | undefined)?.[part], tree(language, namespace!));
};
const placeholders = (text: string) => [...text.matchAll(/\{\{(\w+)\}\}/g)].map((match) => match[1]).sort();

test('every text the stock screens show exists in all eight languages', () => {
  const sources = readdirSync(import.meta.dirname).filter((name) => name.endsWith('.tsx')).map((name) => readFileSync(join(import.meta.dirname, name), 'utf8'));
  const literal = sources.flatMap((source) => [...source.matchAll(/\bt\('([a-z_]+\.[a-z_.]+)'/g)].map((match) => match[1]!));
  const keys = new Set([
    ...literal,
    entryOf('sorties').navKey,
    entryOf('sorties').titleKey,
    ...stockMovementReasons.map((reason) => `stock_exit.reason_${reason}`),
    ...reasonGroups.map((group) => `stock_exit.group_${group}`),
    ...manualReasonTable.flatMap((row) => (row.note ? [`stock_exit.note_${row.note}`] : [])),
    ...movementSources.map((source) => `stock_movements.source_${source}`),
    ...journalSortFields.flatMap((field) => [`stock_movements.sort_${field}_asc`, `stock_movements.sort_${field}_desc`]),
    ...[...adjustRefusalRows, ...reverseRefusalRows, ...documentRefusalRows].map((row) => row.key),
  ]);
  expect(literal.length).toBeGreaterThan(50);
  const missing = languages.flatMap((language) => [...keys].filter((key) => typeof textOf(language, key) !== 'string').map((key) => `${language}/${key}`));
  expect(missing).toEqual([]);
});

test('the stock namespaces hold the same keys and placeholders in every language', () => {
  for (const namespace of namespaces) {
    const french = tree('fr', namespace) as Record<string, string>;
    for (const language of languages) {
      const other = tree(language, namespace) as Record<string, string>;
      expect(Object.keys(other).sort(), `${language}/${namespace}`).toEqual(Object.keys(french).sort());
      for (const [key, text] of Object.entries(french)) expect(placeholders(other[key]!), `${language}/${namespace}.${key}`).toEqual(placeholders(text));
    }
  }
});

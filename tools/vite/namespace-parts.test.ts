import { describe, expect, it } from 'vitest';
import type { Rollup } from 'vite';
import { namespaceFaults, namespacesNamed, type NamespaceKeys, type PartRoot } from './namespace-parts.ts';

// The first segments of each on-demand namespace's keys, as its French file holds them.
const ON_DEMAND: NamespaceKeys = new Map([
  ['product', new Set(['name', 'a', 'c'])],
  ['ticket', new Set(['total', 'empty', 'print', 'lines_one', 'lines_other'])],
]);

describe('texts named in code', () => {
  it.each([
    ["t('product.name')", ['product']],
    ['t(`ticket.${kind}`)', ['ticket']],
    ['t("product.a"); t("ticket.total"); t("product.c")', ['product', 'ticket']],
    // A key with plural forms, a nested key.
    ["t('ticket.lines', { count })", ['ticket']],
    ["t('product.name.short')", ['product']],
    // Strings that share a namespace's name but are none of its texts: a storage key, a realtime kind.
    ["localStorage.getItem('ticket.display-zoom'); on('product.changed')", []],
    // A start namespace, a word that merely begins the same, a file name.
    ["t('catalogue.title'); t('products.x'); import('./locales/fr/product.json')", []],
  ])('%s names %j', (code, named) => {
    expect(namespacesNamed(code, ON_DEMAND)).toEqual(named);
  });
});

describe('namespaces fetched with their part', () => {
  const chunk = (fileName: string, moduleIds: string[], imports: string[] = [], dynamicImports: string[] = []) =>
    ({ type: 'chunk', fileName, moduleIds, imports, dynamicImports }) as unknown as Rollup.OutputChunk;
  const code: Record<string, string> = {
    '/r/src/main.tsx': "t('auth.title')",
    '/r/src/till/TillScreen.tsx': "t('ticket.total')",
    '/r/src/till/lines.tsx': "t('ticket.empty'); t('product.name')",
    '/r/src/documents/pdf.ts': "t('ticket.print')",
    '/r/src/i18n/locales/fr/product.json': "export default { hint: 'product.name' }",
  };
  const bundle: Rollup.OutputBundle = Object.fromEntries(
    [
      chunk('index.js', ['/r/src/main.tsx'], [], ['till.js', 'pdf.js']),
      chunk('till.js', ['/r/src/till/TillScreen.tsx'], ['lines.js'], ['pdf.js']),
      chunk('lines.js', ['/r/src/till/lines.tsx', '/r/src/i18n/locales/fr/product.json']),
      chunk('pdf.js', ['/r/src/documents/pdf.ts']),
    ].map((item) => [item.fileName, item]),
  );
  const roots = (till: string[]): PartRoot[] => [
    { name: 'the start', chunk: bundle['index.js'] as Rollup.OutputChunk, allowed: new Set() },
    { name: 'the caisse part', chunk: bundle['till.js'] as Rollup.OutputChunk, allowed: new Set(till) },
  ];

  it.each([
    ['every namespace the till reaches', ['ticket', 'product'], ['/r/src/documents/pdf.ts uses ticket texts, which the start does not fetch']],
    [
      'one missing',
      ['ticket'],
      ['/r/src/documents/pdf.ts uses ticket texts, which the start does not fetch', '/r/src/till/lines.tsx uses product texts, which the caisse part does not fetch'],
    ],
  ])('the till part fetching %s: %j', (_, till, faults) => {
    expect(namespaceFaults(bundle, roots(till), (id) => code[id] ?? null, ON_DEMAND).sort()).toEqual(faults.sort());
  });
});

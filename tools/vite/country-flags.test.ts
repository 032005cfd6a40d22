import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'vite';
import { afterAll, expect, test } from 'vitest';
import { countryFlagFiles, countryFlags } from './country-flags.ts';
import { displayAssetsManifest } from './display-assets.ts';

test('ships one flag per country of ISO 3166-1, and none of the regions, unions or placeholders', () => {
  const files = countryFlagFiles();
  expect(files).toHaveLength(249);
  expect(files).toEqual(expect.arrayContaining(['fr.svg', 'gb.svg', 'pl.svg', 'pt.svg', 'nl.svg', 'de.svg', 'es.svg', 'it.svg', 'ch.svg']));
  for (const other of ['eu.svg', 'un.svg', 'xx.svg', 'gb-eng.svg', 'es-ct.svg', 'arab.svg', 'xk.svg']) expect(files).not.toContain(other);
});

const root = mkdtempSync(join(tmpdir(), 'tarvo-country-flags-'));
afterAll(() => rmSync(root, { recursive: true, force: true }));

test('a build holds every flag and its licence, and the display manifest lists the flags alone', async () => {
  writeFileSync(join(root, 'customer-display.html'), '<script type="module" src="/display.js"></script>');
  writeFileSync(join(root, 'display.js'), 'console.log(1);');
  mkdirSync(join(root, 'public'));
  await build({
    root,
    logLevel: 'silent',
    configFile: false,
    plugins: [countryFlags(), displayAssetsManifest(join(root, 'public'))],
    build: { outDir: join(root, 'dist'), rollupOptions: { input: { 'customer-display': join(root, 'customer-display.html') } } },
  });
  expect(readFileSync(join(root, 'dist', 'flags', 'pl.svg'), 'utf8')).toMatch(/^<svg/);
  expect(readFileSync(join(root, 'dist', 'flags', 'LICENSE.txt'), 'utf8')).toMatch(/MIT/);
  const manifest: string[] = JSON.parse(readFileSync(join(root, 'dist', 'display-assets.json'), 'utf8'));
  const flags = manifest.filter((path) => path.startsWith('/flags/'));
  expect(flags).toHaveLength(249);
  expect(flags).toContain('/flags/fr.svg');
  expect(manifest).not.toContain('/flags/LICENSE.txt');
});

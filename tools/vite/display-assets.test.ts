import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'vite';
import { afterAll, expect, test } from 'vitest';
import { displayAssetsManifest } from './display-assets.ts';

const root = mkdtempSync(join(tmpdir(), 'tarvo-display-assets-'));
afterAll(() => rmSync(root, { recursive: true, force: true }));

function file(relative: string, content: string) {
  const path = join(root, relative);
  mkdirSync(join(path, '..'), { recursive: true });
  writeFileSync(path, content);
}

test('lists the display page, its module graph, fonts and flags, and nothing of the till', async () => {
  file('index.html', '<script type="module" src="/till.js"></script>');
  file('customer-display.html', '<script type="module" src="/display.js"></script>');
  file('till.js', "import { shared } from './shared.js'; import './till.css'; console.log(shared, 'till');");
  file('till.css', 'body { color: red }');
  file('display.js', "import { shared } from './shared.js'; import './display.css'; import('./late.js'); console.log(shared);");
  file('display.css', 'body { color: blue }');
  file('shared.js', 'export const shared = 1;');
  file('late.js', 'export const late = 2;');
  file('public/fonts/inter-latin.woff2', 'font');
  file('public/fonts/LICENSE.txt', 'licence');
  file('public/flags/fr.svg', '<svg/>');
  file('public/flags/de.svg', '<svg/>');

  await build({
    root,
    logLevel: 'silent',
    configFile: false,
    plugins: [displayAssetsManifest(join(root, 'public'))],
    build: {
      outDir: join(root, 'dist'),
      rollupOptions: { input: { index: join(root, 'index.html'), 'customer-display': join(root, 'customer-display.html') } },
    },
  });

  const manifest: string[] = JSON.parse(readFileSync(join(root, 'dist', 'display-assets.json'), 'utf8'));
  expect(manifest[0]).toBe('/customer-display.html');
  expect(manifest.slice(1)).toEqual([...manifest.slice(1)].sort());
  expect(manifest).toContain('/fonts/inter-latin.woff2');
  expect(manifest).toContain('/flags/de.svg');
  expect(manifest).toContain('/flags/fr.svg');
  expect(manifest).not.toContain('/fonts/LICENSE.txt');
  const scripts = manifest.filter((path) => path.startsWith('/assets/'));
  expect(scripts.some((path) => /^\/assets\/customer-display-.*\.js$/.test(path))).toBe(true);
  expect(scripts.some((path) => /^\/assets\/late-.*\.js$/.test(path))).toBe(true);
  expect(scripts.some((path) => path.endsWith('.css'))).toBe(true);
  expect(scripts.some((path) => /\/assets\/index-/.test(path))).toBe(false);
  expect(manifest).not.toContain('/index.html');
  expect(manifest).not.toContain('/display-assets.json');
});

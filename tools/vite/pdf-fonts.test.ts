import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'vite';
import { afterAll, expect, test } from 'vitest';
import { pdfStandardFonts, standardFontFiles } from './pdf-fonts.ts';

const root = mkdtempSync(join(tmpdir(), 'tarvo-pdf-fonts-'));
afterAll(() => rmSync(root, { recursive: true, force: true }));

test('the renderer has its 10 Type 1 and 4 TrueType standard fonts with their two licence texts', () => {
  const files = standardFontFiles();
  expect([files.filter((name) => name.endsWith('.pfb')).length, files.filter((name) => name.endsWith('.ttf')).length]).toEqual([10, 4]);
  expect(files.filter((name) => name.startsWith('LICENSE_'))).toEqual(['LICENSE_FOXIT', 'LICENSE_LIBERATION']);
});

test('a build of the preview puts the fonts, byte for byte, under pdf-fonts/ and the worker as its one .mjs', async () => {
  const renderer = join(import.meta.dirname, '..', '..', 'src', 'documents', 'pdf-renderer.ts');
  writeFileSync(join(root, 'main.ts'), `import { loadPdfRenderer } from ${JSON.stringify(renderer)}; void loadPdfRenderer();`);
  writeFileSync(join(root, 'index.html'), '<script type="module" src="./main.ts"></script>');
  await build({ root, logLevel: 'silent', configFile: false, plugins: [pdfStandardFonts()], build: { outDir: join(root, 'dist') } });
  const built = readdirSync(join(root, 'dist', 'pdf-fonts')).sort();
  expect(built).toEqual(standardFontFiles());
  const source = join(import.meta.dirname, '..', '..', 'node_modules', 'pdfjs-dist', 'standard_fonts', 'FoxitSerif.pfb');
  expect(readFileSync(join(root, 'dist', 'pdf-fonts', 'FoxitSerif.pfb')).equals(readFileSync(source))).toBe(true);
  expect(readdirSync(join(root, 'dist', 'assets')).filter((name) => name.endsWith('.mjs'))).toEqual([expect.stringMatching(/^pdf\.worker\.min-[\w-]+\.mjs$/)]);
});

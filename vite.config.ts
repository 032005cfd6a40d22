import { resolve } from 'node:path';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';
import { onDemandParts } from './src/i18n/on-demand-namespaces.ts';
import { requireApiBase } from './tools/vite/api-base.ts';
import { bootGuard } from './tools/vite/boot-guard.ts';
import { countryFlags } from './tools/vite/country-flags.ts';
import { displayAssetsManifest } from './tools/vite/display-assets.ts';
import { displayIsolation } from './tools/vite/display-isolation.ts';
import { firstLoadBudget } from './tools/vite/first-load-budget.ts';
import { namespaceParts } from './tools/vite/namespace-parts.ts';
import { pdfStandardFonts } from './tools/vite/pdf-fonts.ts';

const root = import.meta.dirname;

// A namespace fetched on demand goes with the first part that lists it.
const partOfNamespace = new Map<string, string>(Object.entries(onDemandParts).flatMap(([part, { namespaces }]) => namespaces.map((namespace): [string, string] => [namespace, part])).reverse());

function localeChunk(id: string): string | null {
  const [, language, namespace] = /\/src\/i18n\/locales\/([a-z]{2})\/([^/]+)\.json$/.exec(id) ?? [];
  // The display page carries its own texts in every language, and nothing else of them.
  if (!language || !namespace || namespace === 'customerDisplay') return null;
  const part = partOfNamespace.get(namespace);
  if (part) return `locale-${language}-${part}`;
  // French's start is built in.
  return language !== 'fr' ? `locale-${language}` : null;
}

export default defineConfig({
  plugins: [
    react(),
    bootGuard(resolve(root, 'index.html')),
    countryFlags(),
    displayAssetsManifest(resolve(root, 'public')),
    requireApiBase(),
    pdfStandardFonts(),
    displayIsolation(resolve(root, 'src/customer-display/entry.tsx')),
    firstLoadBudget('index.html', 150 * 1024),
    namespaceParts(root, 'index.html'),
  ],
  server: { port: 1420, strictPort: true },
  // Loaded on first use only; bundled up front so the development server never reloads the page for it.
  optimizeDeps: { include: ['pdfjs-dist'] },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    sourcemap: false,
    rollupOptions: {
      input: {
        index: resolve(root, 'index.html'),
        'customer-display': resolve(root, 'customer-display.html'),
      },
      output: {
        // A language's start loads as one file, and so do the namespaces of each part fetched on demand.
        codeSplitting: { groups: [{ name: (id: string) => localeChunk(id) }] },
      },
    },
  },
});

import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Plugin, Rollup } from 'vite';

type OutputBundle = Rollup.OutputBundle;
type OutputChunk = Rollup.OutputChunk;

const DISPLAY_PAGE = 'customer-display.html';
const MANIFEST = 'display-assets.json';

/**
 * Writes `/display-assets.json`: the only files the till's LAN server may hand to a display
 * tablet. The display page comes first, then, sorted, what its module graph loads, its fonts
 * and every country flag.
 */
export function displayAssetsManifest(publicDir: string): Plugin {
  return {
    name: 'tarvo-display-assets',
    apply: 'build',
    generateBundle(_options, bundle) {
      const files = new Set<string>();
      for (const file of displayGraph(bundle)) files.add(`/${file}`);
      for (const file of publicFiles(publicDir, 'fonts', (name) => name.endsWith('.woff2'))) files.add(file);
      for (const file of publicFiles(publicDir, 'flags', (name) => name.endsWith('.svg'))) files.add(file);
      // Flags other plugins put in the build (the country flags of the flag package).
      for (const fileName of Object.keys(bundle)) if (/^flags\/[^/]+\.svg$/.test(fileName)) files.add(`/${fileName}`);
      const manifest = [`/${DISPLAY_PAGE}`, ...[...files].sort()];
      this.emitFile({ type: 'asset', fileName: MANIFEST, source: `${JSON.stringify(manifest)}\n` });
    },
  };
}

function displayGraph(bundle: OutputBundle): string[] {
  const entry = Object.values(bundle).find(
    (item): item is OutputChunk => item.type === 'chunk' && item.isEntry && item.facadeModuleId?.endsWith(DISPLAY_PAGE) === true,
  );
  if (!entry) throw new Error(`${DISPLAY_PAGE} is not an entry of this build`);
  const seen = new Set<string>();
  const visit = (fileName: string) => {
    if (seen.has(fileName)) return;
    seen.add(fileName);
    const chunk = bundle[fileName];
    if (chunk?.type !== 'chunk') return;
    for (const css of chunk.viteMetadata?.importedCss ?? []) seen.add(css);
    for (const asset of chunk.viteMetadata?.importedAssets ?? []) seen.add(asset);
    for (const next of [...chunk.imports, ...chunk.dynamicImports]) visit(next);
  };
  visit(entry.fileName);
  return [...seen].filter((file) => !file.endsWith('.map'));
}

function publicFiles(publicDir: string, folder: string, keep: (name: string) => boolean): string[] {
  let names: string[];
  try {
    names = readdirSync(join(publicDir, folder));
  } catch {
    return [];
  }
  return names.filter(keep).map((name) => `/${folder}/${name}`);
}

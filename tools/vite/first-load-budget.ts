import { gzipSync } from 'node:zlib';
import type { Plugin, Rollup } from 'vite';

type OutputChunk = Rollup.OutputChunk;

/** The scripts a page runs before anything else: its entry chunk and what it imports statically. */
export function firstLoadScripts(bundle: Rollup.OutputBundle, page: string): OutputChunk[] {
  const entry = Object.values(bundle).find(
    (item): item is OutputChunk => item.type === 'chunk' && item.isEntry && item.facadeModuleId?.endsWith(`/${page}`) === true,
  );
  if (!entry) throw new Error(`${page} is not an entry of this build`);
  const scripts = new Map<string, OutputChunk>();
  const visit = (chunk: OutputChunk) => {
    if (scripts.has(chunk.fileName)) return;
    scripts.set(chunk.fileName, chunk);
    for (const name of chunk.imports) {
      const next = bundle[name];
      if (next?.type === 'chunk') visit(next);
    }
  };
  visit(entry);
  return [...scripts.values()];
}

const gzipSize = (code: string) => gzipSync(code, { level: 9 }).length;

/**
 * Fails a production build when the scripts `page` loads before its first render pass `limit`
 * bytes gzipped: a screen or library that joins the start must be loaded on demand instead.
 * Other builds (NODE_ENV set to test or development, as under the test runner) carry React's
 * development build, which is not what ships.
 */
export function firstLoadBudget(page: string, limit: number): Plugin {
  let production = true;
  return {
    name: 'tarvo-first-load-budget',
    apply: 'build',
    configResolved(config) {
      production = config.isProduction;
    },
    generateBundle(_options, bundle) {
      if (!production) return;
      const sizes = firstLoadScripts(bundle, page).map((chunk) => ({ file: chunk.fileName, bytes: gzipSize(chunk.code) }));
      const total = sizes.reduce((sum, { bytes }) => sum + bytes, 0);
      if (total <= limit) return;
      const kb = (bytes: number) => `${(bytes / 1024).toFixed(1)} KB`;
      const list = sizes.map(({ file, bytes }) => `${file} ${kb(bytes)}`).join(', ');
      this.error(`${page} loads ${kb(total)} of scripts gzipped before its first render, above ${kb(limit)}: ${list}`);
    },
  };
}

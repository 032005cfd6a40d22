import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { build, preview } from 'vite';
import { freePort } from './free-port.ts';

const repository = resolve(import.meta.dirname, '..', '..');

export interface BuiltTill {
  readonly url: string;
  close(): Promise<void>;
}

/**
 * The till built for a stand-in on the given port (so a running `make run` is never touched),
 * served on loopback until closed.
 */
export async function serveBuiltTill(standinPort: number): Promise<BuiltTill> {
  const outDir = mkdtempSync(join(tmpdir(), 'tarvo-e2e-dist-'));
  process.env.VITE_TARVO_API_BASE = `http://127.0.0.1:${standinPort}`;
  const configFile = join(repository, 'vite.config.ts');
  await build({ root: repository, configFile, logLevel: 'warn', build: { outDir, emptyOutDir: true } });
  const server = await preview({
    root: repository,
    configFile,
    logLevel: 'warn',
    build: { outDir },
    preview: { host: '127.0.0.1', port: await freePort(), strictPort: true },
  });
  const url = server.resolvedUrls?.local[0];
  if (!url) throw new Error('the preview server did not say where it listens');
  return {
    url,
    async close() {
      await server.close();
      rmSync(outDir, { recursive: true, force: true });
    },
  };
}

import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { build, preview } from 'vite';
import type { TestProject } from 'vitest/node';
import { freePort } from './free-port.ts';

declare module 'vitest' {
  export interface ProvidedContext {
    tillUrl: string;
    standinPort: number;
  }
}

const repository = resolve(import.meta.dirname, '..', '..');

/**
 * Builds the till for a stand-in on a port of its own (so a running `make run` is never touched)
 * and serves the build on loopback for the whole run.
 */
export default async function setup(project: TestProject): Promise<() => Promise<void>> {
  const standinPort = await freePort();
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
  const tillUrl = server.resolvedUrls?.local[0];
  if (!tillUrl) throw new Error('the preview server did not say where it listens');
  project.provide('tillUrl', tillUrl);
  project.provide('standinPort', standinPort);
  return async () => {
    await server.close();
    rmSync(outDir, { recursive: true, force: true });
  };
}

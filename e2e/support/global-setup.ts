import type { TestProject } from 'vitest/node';
import { serveBuiltTill } from './built-till.ts';
import { freePort } from './free-port.ts';

declare module 'vitest' {
  export interface ProvidedContext {
    tillUrl: string;
    standinPort: number;
  }
}

/** Builds the till for a stand-in on a port of its own and serves the build for the whole run. */
export default async function setup(project: TestProject): Promise<() => Promise<void>> {
  const standinPort = await freePort();
  const till = await serveBuiltTill(standinPort);
  project.provide('tillUrl', till.url);
  project.provide('standinPort', standinPort);
  return () => till.close();
}

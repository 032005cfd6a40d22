import type { Browser } from 'playwright-core';
import type { ViteDevServer } from 'vite';
import { afterAll, beforeAll } from 'vitest';
import { launchChromium } from './browser.ts';
import { startDevServer } from './dev-server.ts';

export interface DevSuite {
  readonly origin: string;
  readonly browser: Browser;
}

/** The development server and a Chromium for one test file, started before its tests and stopped after them. */
export function devSuite(): DevSuite {
  const suite = {} as { origin: string; browser: Browser };
  let server: ViteDevServer | undefined;
  beforeAll(async () => {
    ({ server, origin: suite.origin } = await startDevServer());
    suite.browser = await launchChromium();
  }, 60_000);
  afterAll(async () => {
    await suite.browser?.close();
    await server?.close();
  });
  return suite;
}

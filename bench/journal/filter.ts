// The journal over 5,000 entries in headless Chromium: from a filter change to the rows drawn,
// against handing the table the same rows already filtered (the floor):
//   npx tsx bench/journal/filter.ts   (builds and serves its own page)
// Each run goes through four filters (a kind, a channel with two methods, three kinds and an
// operator, none) and times each change's own work and the change until the next frame is drawn; the filtered and the
// floor's changes alternate so that both see the same load. Prints medians and 95th percentiles.
import { join } from 'node:path';
import react from '@vitejs/plugin-react';
import { build, preview } from 'vite';
import { launchChromium } from '../../e2e/support/browser.ts';
import { freePort } from '../../e2e/support/free-port.ts';

const RUNS = 15;
const WARM_UP = 3;
const STEPS = 4;

async function servePage(): Promise<{ url: string; close(): Promise<void> }> {
  const root = join(import.meta.dirname, 'page');
  const outDir = join(import.meta.dirname, '..', '.out', 'journal-filter');
  await build({ root, configFile: false, plugins: [react()], logLevel: 'error', build: { outDir, emptyOutDir: true, target: 'es2022' } });
  const server = await preview({ root, configFile: false, logLevel: 'error', build: { outDir }, preview: { host: '127.0.0.1', port: await freePort(), strictPort: true } });
  return { url: server.resolvedUrls!.local[0]!, close: () => server.close() };
}

const median = (values: readonly number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const p95 = (values: readonly number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length * 0.95)]!;

const served = await servePage();
const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: 1000, height: 760 } });
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(served.url);
  await page.waitForSelector('body[data-ready="true"]', { state: 'attached' });
  const results = { filter: { work: [] as number[], drawn: [] as number[] }, floor: { work: [] as number[], drawn: [] as number[] } };
  for (let index = 0; index < WARM_UP + RUNS; index += 1) {
    for (let step = 0; step < STEPS; step += 1) {
      for (const kind of (index + step) % 2 === 0 ? (['filter', 'floor'] as const) : (['floor', 'filter'] as const)) {
        const took = await page.evaluate(([which, at]) => window.change(which, at), [kind, step] as const);
        if (index < WARM_UP) continue;
        results[kind].work.push(took.work);
        results[kind].drawn.push(took.drawn);
      }
    }
  }
  if (errors.length > 0) throw new Error(`the page failed: ${errors.join('; ')}`);
  const { filter, floor } = results;
  const ratio = (ours: number, bare: number) => (ours / bare).toFixed(2);
  console.log(`Journal, 5,000 entries, a filter change against the same rows handed unfiltered (${RUNS} runs of ${STEPS} changes):`);
  const line = (what: string, ours: number[], bare: number[]) =>
    console.log(
      `  ${what}: median ${median(ours).toFixed(2)} ms against ${median(bare).toFixed(2)} ms (${ratio(median(ours), median(bare))}×), p95 ${p95(ours).toFixed(2)} ms against ${p95(bare).toFixed(2)} ms (${ratio(p95(ours), p95(bare))}×)`,
    );
  line('work of the change (filter, render, style and layout)', filter.work, floor.work);
  line('change until the rows are drawn', filter.drawn, floor.drawn);
} finally {
  await browser.close();
  await served.close();
}

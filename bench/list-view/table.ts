// The list table over 10,000 rows in headless Chromium, against a bare TanStack Virtual list of
// the same rows (the floor):
//   npx tsx bench/list-view/table.ts   (builds and serves its own page)
// Each run mounts one of them, times the first frame drawn, then scrolls 120 pixels a frame for
// 150 frames and times each frame's own work (scroll handling, render, style and layout) and the
// frame until drawn (which waits for the screen's refresh); runs alternate so that both see the
// same load. Prints medians and 95th percentiles.
import { join } from 'node:path';
import react from '@vitejs/plugin-react';
import type { Page } from 'playwright-core';
import { build, preview } from 'vite';
import { launchChromium } from '../../e2e/support/browser.ts';
import { freePort } from '../../e2e/support/free-port.ts';

const RUNS = 15;
const WARM_UP = 3;
const STEPS = 150;
const STEP_PIXELS = 120;

async function servePage(): Promise<{ url: string; close(): Promise<void> }> {
  const root = join(import.meta.dirname, 'page');
  const outDir = join(import.meta.dirname, '..', '.out', 'list-table');
  await build({ root, configFile: false, plugins: [react()], logLevel: 'error', build: { outDir, emptyOutDir: true, target: 'es2022' } });
  const server = await preview({ root, configFile: false, logLevel: 'error', build: { outDir }, preview: { host: '127.0.0.1', port: await freePort(), strictPort: true } });
  return { url: server.resolvedUrls!.local[0]!, close: () => server.close() };
}

const median = (values: readonly number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const p95 = (values: readonly number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length * 0.95)]!;

type Kind = 'table' | 'floor';
interface Run {
  first: number;
  work: number[];
  frames: number[];
}
async function run(page: Page, kind: Kind): Promise<Run> {
  const first = await page.evaluate((which) => window.mount(which), kind);
  const { work, frames } = await page.evaluate(([steps, pixels]) => window.scrollFrames(steps, pixels), [STEPS, STEP_PIXELS] as const);
  await page.evaluate(() => window.clearPane());
  return { first, work, frames };
}

const served = await servePage();
const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: 1000, height: 760 } });
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(served.url);
  await page.waitForSelector('body[data-ready="true"]', { state: 'attached' });
  const results: Record<Kind, { first: number[]; work: number[]; frames: number[] }> = { table: { first: [], work: [], frames: [] }, floor: { first: [], work: [], frames: [] } };
  for (let index = 0; index < WARM_UP + RUNS; index += 1) {
    for (const kind of index % 2 === 0 ? (['table', 'floor'] as const) : (['floor', 'table'] as const)) {
      const { first, work, frames } = await run(page, kind);
      if (index < WARM_UP) continue;
      results[kind].first.push(first);
      results[kind].work.push(...work);
      results[kind].frames.push(...frames);
    }
  }
  if (errors.length > 0) throw new Error(`the page failed: ${errors.join('; ')}`);
  const { table, floor } = results;
  const ratio = (ours: number, bare: number) => (ours / bare).toFixed(2);
  console.log(
    `List table, 10,000 rows: first frame ${median(table.first).toFixed(1)} ms against ${median(floor.first).toFixed(1)} ms for a bare virtual list (${ratio(median(table.first), median(floor.first))}×, median of ${RUNS})`,
  );
  const line = (what: string, ours: number[], bare: number[]) =>
    console.log(
      `  ${what}: median ${median(ours).toFixed(2)} ms against ${median(bare).toFixed(2)} ms (${ratio(median(ours), median(bare))}×), p95 ${p95(ours).toFixed(2)} ms against ${p95(bare).toFixed(2)} ms (${ratio(p95(ours), p95(bare))}×)`,
    );
  line(`work per scrolled frame (${STEP_PIXELS} px, ${STEPS} a run)`, table.work, floor.work);
  line('scrolled frame until drawn', table.frames, floor.frames);
} finally {
  await browser.close();
  await served.close();
}

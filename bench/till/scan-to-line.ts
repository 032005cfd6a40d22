// Scan-to-line latency of the till: npx tsx bench/till/scan-to-line.ts   (starts everything it needs)
// A 100-line ticket is rung up by key bursts in headless Chromium, against the built till and a
// stand-in with the demo catalogue; each scan is timed from its Enter key to the new line in the
// page. The floor is the same key bursts through the till's scan reader, ticket store and line
// list with the article already in the page and no pricing. Prints median and 95th percentile per
// tenth of the ticket, so growth with the ticket's length shows.
import { join } from 'node:path';
import type { ProductRecord } from '@tarvo/caisse-core';
import react from '@vitejs/plugin-react';
import type { Browser, Page } from 'playwright-core';
import { build, preview } from 'vite';
import { launchChromium } from '../../e2e/support/browser.ts';
import { serveBuiltTill } from '../../e2e/support/built-till.ts';
import { freePort } from '../../e2e/support/free-port.ts';
import type { ListedArticle } from '../../e2e/support/till-page.ts';
import { StandinProcess } from '../../e2e/support/standin-process.ts';
import { openTillAtCounter, ticketArticles } from '../support/till-counter.ts';

const LINES = 100;
/** Tickets rung up per page after one warm-up ticket. */
const ROUNDS = 8;
const BUCKET = 10;

interface Sample {
  /** Lines on the ticket once the scan's line is in. */
  readonly lines: number;
  /** Enter key to the line in the document. */
  readonly inDocument: number;
  /** Enter key to the next animation frame after it. */
  readonly frame: number;
  /** Enter key to the last byte of the barcode lookup's answer; null where nothing is looked up. */
  readonly answer: number | null;
}

declare global {
  interface Window {
    scanSamples: Omit<Sample, 'lines'>[];
  }
}

/** Runs in the page before its own scripts: times each added ticket line from the last Enter key. */
function recordScanLatencies() {
  window.scanSamples = [];
  performance.setResourceTimingBufferSize(10_000);
  let enterAt = 0;
  const line = '[data-testid="ticket-line"]';
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') enterAt = event.timeStamp;
  }, true);
  // No named inner functions: the script is sent as its source text, without the runner's helpers.
  new MutationObserver((records) => {
    const added = records.flatMap((record) => [...record.addedNodes]);
    if (!added.some((node) => node instanceof Element && (node.matches(line) || node.querySelector(line) !== null))) return;
    const inDocument = performance.now() - enterAt;
    const lookup = performance.getEntriesByType('resource').findLast((entry) => entry.name.includes('/products/barcode/') && entry.startTime >= enterAt);
    const answer = lookup ? (lookup as PerformanceResourceTiming).responseEnd - enterAt : null;
    requestAnimationFrame(() => window.scanSamples.push({ inDocument, frame: performance.now() - enterAt, answer }));
  }).observe(document, { childList: true, subtree: true });
}

/** The floor page, built and served on loopback. */
async function serveFloor(): Promise<{ url: string; close(): Promise<void> }> {
  const root = join(import.meta.dirname, 'floor');
  const outDir = join(import.meta.dirname, '..', '.out', 'scan-floor');
  await build({ root, configFile: false, publicDir: join(import.meta.dirname, '..', '..', 'public'), plugins: [react()], logLevel: 'error', build: { outDir, emptyOutDir: true } });
  const server = await preview({ root, configFile: false, logLevel: 'error', build: { outDir }, preview: { host: '127.0.0.1', port: await freePort(), strictPort: true } });
  return { url: server.resolvedUrls!.local[0]!, close: () => server.close() };
}

/** A scanner's burst: the code's keys back to back, then Enter; waits for the line to be timed. */
async function scan(page: Page, code: string, timed: number): Promise<void> {
  for (const key of code) await page.keyboard.press(key);
  await page.keyboard.press('Enter');
  await page.waitForFunction((count) => window.scanSamples.length >= count, timed);
}

/**
 * Rings up one warm-up ticket then `ROUNDS` tickets of every article; `fresh` makes an empty ticket
 * with the keys landing outside any field.
 */
async function ringUp(page: Page, articles: readonly ListedArticle[], fresh: () => Promise<void>): Promise<Sample[]> {
  const samples: Sample[] = [];
  for (let round = 0; round <= ROUNDS; round += 1) {
    await fresh();
    for (const [index, article] of articles.entries()) await scan(page, article.barcode!, index + 1);
    const timed = await page.evaluate(() => window.scanSamples);
    if (timed.length !== articles.length) throw new Error(`${timed.length} lines were timed for ${articles.length} scans`);
    if (round > 0) samples.push(...timed.map((sample, index) => ({ lines: index + 1, ...sample })));
  }
  return samples;
}

async function tillSamples(browser: Browser, tillUrl: string, standin: StandinProcess, articles: readonly ListedArticle[]): Promise<Sample[]> {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 860 } })).newPage();
  await page.addInitScript(recordScanLatencies);
  await openTillAtCounter(page, tillUrl, standin, browser);
  // The ticket lives in the page: a reload starts an empty one.
  return ringUp(page, articles, async () => {
    await page.reload();
    await page.getByTestId('ticket-empty').waitFor();
    await page.getByTestId('ticket-empty').click();
  });
}

async function floorSamples(browser: Browser, floorUrl: string, articles: readonly ListedArticle[]): Promise<Sample[]> {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 860 } })).newPage();
  // The listed records are whole articles; the benchmark only reads the fields it filters on.
  await page.addInitScript((given) => (window.floorArticles = given), articles as unknown as ProductRecord[]);
  await page.addInitScript(recordScanLatencies);
  return ringUp(page, articles, async () => {
    await page.goto(floorUrl);
    await page.getByTestId('ticket-empty').waitFor();
  });
}

const percentile = (values: readonly number[], share: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(share * sorted.length) - 1)]!;
};

function report(till: readonly Sample[], floor: readonly Sample[]) {
  const figures = (samples: readonly Sample[], from: number, to: number) => {
    const chosen = samples.filter((sample) => sample.lines >= from && sample.lines <= to);
    const inDocument = chosen.map((sample) => sample.inDocument);
    const median = (pick: (sample: Sample) => number | null) => {
      const values = chosen.map(pick).filter((value) => value !== null);
      return values.length > 0 ? percentile(values, 0.5) : null;
    };
    return { median: percentile(inDocument, 0.5), p95: percentile(inDocument, 0.95), frame: median((sample) => sample.frame), answer: median((sample) => sample.answer), count: chosen.length };
  };
  const ms = (value: number | null) => (value === null ? '—' : value.toFixed(1)).padStart(6);
  console.log(`scan to line in ms, Enter key to the line in the document (answer: median to the lookup's answer; frame: median to the next frame), ${ROUNDS} tickets of ${LINES} lines`);
  console.log('lines    | till median    p95 answer  frame | floor median    p95  frame | ratio of medians');
  const rows: [number, number][] = [];
  for (let from = 1; from <= LINES; from += BUCKET) rows.push([from, from + BUCKET - 1]);
  for (const [from, to] of [...rows, [1, LINES] as [number, number]]) {
    const ours = figures(till, from, to);
    const bare = figures(floor, from, to);
    const label = `${from}-${to}`.padEnd(8);
    console.log(`${label} |      ${ms(ours.median)} ${ms(ours.p95)} ${ms(ours.answer)} ${ms(ours.frame)} |       ${ms(bare.median)} ${ms(bare.p95)} ${ms(bare.frame)} | ${(ours.median / bare.median).toFixed(1)}× (${ours.count} scans)`);
  }
  // Growth with the ticket's length: the last tenth's median against the first's.
  const growth = (samples: readonly Sample[]) => {
    const added = figures(samples, LINES - BUCKET + 1, LINES).median - figures(samples, 1, BUCKET).median;
    return `${added.toFixed(1)} ms (${((added * 1000) / (LINES - BUCKET)).toFixed(0)} µs per line)`;
  };
  console.log(`from the first tenth of the ticket to the last: till +${growth(till)}, floor +${growth(floor)}`);
}

const standinPort = await freePort();
const till = await serveBuiltTill(standinPort);
const standin = new StandinProcess(standinPort);
let browser: Browser | null = null;
let floor: Awaited<ReturnType<typeof serveFloor>> | null = null;
try {
  await standin.start();
  floor = await serveFloor();
  browser = await launchChromium();
  const token = await standin.signIn();
  const articles = await ticketArticles(standin, token, LINES);
  report(await tillSamples(browser, till.url, standin, articles), await floorSamples(browser, floor.url, articles));
} finally {
  await browser?.close();
  await floor?.close();
  await standin.dispose();
  await till.close();
}

// Cart change to the customer display: npx tsx bench/display/cart-to-display.ts   (starts everything it needs)
// The built till and its display page side by side in headless Chromium, on the browser channel,
// against a stand-in with the demo catalogue. A 100-line ticket is rung up by key bursts; each scan
// is timed from its Enter key on the till to the new line painted on the display (the next
// animation frame after it is in the display's document). The floor posts the snapshots the till
// sent by hand on the same channel, each after the one before it, timed from the post to the same
// paint. Prints medians per tenth of the ticket and their ratio.
import type { Browser, Page } from 'playwright-core';
import type { SnapshotMessage } from '../../src/customer-display/protocol/messages';
import { launchChromium } from '../../e2e/support/browser.ts';
import { serveBuiltTill } from '../../e2e/support/built-till.ts';
import { freePort } from '../../e2e/support/free-port.ts';
import type { ListedArticle } from '../../e2e/support/till-page.ts';
import { StandinProcess } from '../../e2e/support/standin-process.ts';
import { openTillAtCounter, ticketArticles } from '../support/till-counter.ts';

const LINES = 100;
/** Tickets rung up after one warm-up ticket. */
const ROUNDS = 5;
const BUCKET = 10;
const CHANNEL = 'tarvo-customer-display';

interface Sample {
  /** Lines on the ticket once the line is in. */
  readonly lines: number;
  /** Milliseconds from the cause (Enter key or hand post) to the line painted on the display. */
  readonly painted: number;
  /** Milliseconds from the Enter key to the line in the till's own document; null for the floor. */
  readonly tillLine: number | null;
}

declare global {
  interface Window {
    /** Display page: wall-clock time at which each line key was first painted. */
    paintedAt: Record<string, number>;
    /** Till page: wall-clock time of each Enter key and of each new ticket line, in order. */
    enterAt: number[];
    tillLineAt: number[];
    /** Till page: the snapshots the till posted, as the display received them. */
    postedSnapshots: SnapshotMessage[];
  }
}

// Both pages stamp with performance.timeOrigin + now(): one clock across pages of one machine.
// No named inner functions: the scripts are sent as their source text, without the runner's helpers.

/** Display page: the wall-clock time at which each cart line key is painted for the first time. */
function recordPaints() {
  window.paintedAt = {};
  new MutationObserver((records) => {
    for (const record of records)
      for (const node of record.addedNodes) {
        if (!(node instanceof Element)) continue;
        const rows = node.matches('.cd-line[data-key]') ? [node] : [...node.querySelectorAll('.cd-line[data-key]')];
        for (const row of rows) {
          const key = row.getAttribute('data-key')!;
          if (key in window.paintedAt) continue;
          window.paintedAt[key] = 0;
          requestAnimationFrame(() => (window.paintedAt[key] = performance.timeOrigin + performance.now()));
        }
      }
  }).observe(document, { childList: true, subtree: true });
}

/** Till page: Enter keys, new ticket lines, and the snapshots the till sends its displays. */
function recordTill() {
  window.enterAt = [];
  window.tillLineAt = [];
  window.postedSnapshots = [];
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') window.enterAt.push(performance.timeOrigin + event.timeStamp);
  }, true);
  const line = '[data-testid="ticket-line"]';
  new MutationObserver((records) => {
    const added = records.flatMap((record) => [...record.addedNodes]);
    if (added.some((node) => node instanceof Element && (node.matches(line) || node.querySelector(line) !== null)))
      window.tillLineAt.push(performance.timeOrigin + performance.now());
  }).observe(document, { childList: true, subtree: true });
  // Another channel object of the page hears what the till's own posts.
  new BroadcastChannel('tarvo-customer-display').onmessage = (event) => {
    if (event.data?.type === 'snapshot') window.postedSnapshots.push(event.data);
  };
}

async function scan(till: Page, display: Page, code: string, lines: number): Promise<void> {
  for (const key of code) await till.keyboard.press(key);
  await till.keyboard.press('Enter');
  await display.waitForFunction((key) => (window.paintedAt[key] ?? 0) > 0, `line-${lines - 1}`);
}

/** A till signed in at the counter with its display page beside it, both recording. */
async function tillWithDisplay(browser: Browser, tillUrl: string, standin: StandinProcess): Promise<{ till: Page; display: Page }> {
  const context = await browser.newContext({ viewport: { width: 1280, height: 860 } });
  const till = await context.newPage();
  await till.addInitScript(recordTill);
  await openTillAtCounter(till, tillUrl, standin, browser);
  // The display opens in a window of its own, beside the till's as on a second screen: a second
  // tab of the same window would be hidden behind the other, its frames and tasks held back.
  await context.addInitScript(recordPaints);
  const [display] = await Promise.all([
    context.waitForEvent('page'),
    till.evaluate((url) => void window.open(url, '_blank', 'popup,noopener'), new URL('customer-display.html', tillUrl).href),
  ]);
  await display.waitForLoadState();
  return { till, display };
}

/** Rings up one warm-up ticket then `ROUNDS` tickets; answers the samples and the 100-line tickets' snapshots. */
async function tillSamples(till: Page, display: Page, articles: readonly ListedArticle[]) {
  const samples: Sample[] = [];
  let snapshots: SnapshotMessage[] = [];
  for (let round = 0; round <= ROUNDS; round += 1) {
    // The ticket lives in the page: a reload starts an empty one, and the display says hello anew.
    await till.reload();
    await till.getByTestId('ticket-empty').waitFor();
    await display.reload();
    await display.locator('[data-screen="idle"]').waitFor();
    await till.getByTestId('ticket-empty').click();
    for (const [index, article] of articles.entries()) await scan(till, display, article.barcode!, index + 1);
    const { enterAt, tillLineAt, posted } = await till.evaluate(() => ({ enterAt: window.enterAt, tillLineAt: window.tillLineAt, posted: window.postedSnapshots }));
    const paintedAt = await display.evaluate(() => window.paintedAt);
    if (enterAt.length !== articles.length || tillLineAt.length !== articles.length) throw new Error(`${tillLineAt.length} till lines for ${enterAt.length} scans`);
    if (round === 0) continue;
    samples.push(...enterAt.map((at, index) => ({ lines: index + 1, painted: paintedAt[`line-${index}`]! - at, tillLine: tillLineAt[index]! - at })));
    snapshots = posted;
  }
  return { samples, snapshots };
}

/**
 * Posts, for each ticket length, the till's own snapshot of one line fewer then the one with the
 * line, stamped with sequence numbers above the till's, timing the second from its post to its paint.
 */
async function floorSamples(till: Page, display: Page, snapshots: readonly SnapshotMessage[]): Promise<Sample[]> {
  const byLength = new Map<number, SnapshotMessage>();
  for (const message of snapshots) if (message.snapshot.screen.type === 'cart') byLength.set(message.snapshot.screen.lines.length, message);
  const samples: Sample[] = [];
  let seq = Math.max(...snapshots.map((snapshot) => snapshot.seq)) + 1;
  for (let round = 0; round <= ROUNDS; round += 1)
    for (let lines = 1; lines <= LINES; lines += 1) {
      const before = lines > 1 ? byLength.get(lines - 1) : null;
      const after = byLength.get(lines);
      if (!after || (lines > 1 && !before)) throw new Error(`no snapshot of ${lines - 1} or ${lines} lines was posted`);
      // The display redraws only on change: show the idle screen first, so every line is new.
      await till.evaluate(
        ([name, message]) => new BroadcastChannel(name).postMessage(message),
        [CHANNEL, before ? { ...before, seq: seq++ } : { ...after, seq: seq++, snapshot: { ...after.snapshot, screen: { type: 'idle' } } }] as const,
      );
      if (before) await display.waitForFunction((count) => document.querySelectorAll('.cd-line[data-key]').length === count, lines - 1);
      else await display.locator('[data-screen="idle"]').waitFor();
      await display.evaluate((key) => delete window.paintedAt[key], `line-${lines - 1}`);
      const postedAt = await till.evaluate(
        ([name, message]) => {
          const channel = new BroadcastChannel(name);
          const at = performance.timeOrigin + performance.now();
          channel.postMessage(message);
          return at;
        },
        [CHANNEL, { ...after, seq: seq++ }] as const,
      );
      const key = `line-${lines - 1}`;
      await display.waitForFunction((wanted) => (window.paintedAt[wanted] ?? 0) > 0, key);
      if (round > 0) samples.push({ lines, painted: (await display.evaluate((wanted) => window.paintedAt[wanted]!, key)) - postedAt, tillLine: null });
    }
  return samples;
}

const median = (values: readonly number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.ceil(sorted.length / 2) - 1]!;
};

function report(till: readonly Sample[], floor: readonly Sample[]) {
  const within = (samples: readonly Sample[], from: number, to: number) => samples.filter((sample) => sample.lines >= from && sample.lines <= to);
  const ms = (value: number) => value.toFixed(1).padStart(6);
  console.log(`cart change to the line painted on the display, medians in ms, ${ROUNDS} tickets of ${LINES} lines`);
  console.log('(till line: Enter to the line on the till; after it: till line to display paint; floor: hand post to display paint)');
  console.log('lines    | Enter to paint | till line | after it |  floor | ratio Enter to paint / floor');
  const rows: [number, number][] = [];
  for (let from = 1; from <= LINES; from += BUCKET) rows.push([from, from + BUCKET - 1]);
  for (const [from, to] of [...rows, [1, LINES] as [number, number]]) {
    const ours = within(till, from, to);
    const painted = median(ours.map((sample) => sample.painted));
    const bare = median(within(floor, from, to).map((sample) => sample.painted));
    const tillLine = median(ours.map((sample) => sample.tillLine!));
    const afterIt = median(ours.map((sample) => sample.painted - sample.tillLine!));
    console.log(`${`${from}-${to}`.padEnd(8)} |         ${ms(painted)} |    ${ms(tillLine)} |   ${ms(afterIt)} | ${ms(bare)} | ${(painted / bare).toFixed(1)}×`);
  }
}

const standinPort = await freePort();
const built = await serveBuiltTill(standinPort);
const standin = new StandinProcess(standinPort);
let browser: Browser | null = null;
try {
  await standin.start();
  browser = await launchChromium();
  const articles = await ticketArticles(standin, await standin.signIn(), LINES);
  const { till, display } = await tillWithDisplay(browser, built.url, standin);
  const { samples, snapshots } = await tillSamples(till, display, articles);
  report(samples, await floorSamples(till, display, snapshots));
} finally {
  await browser?.close();
  await standin.dispose();
  await built.close();
}

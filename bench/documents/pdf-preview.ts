// The PDF preview drawing a 10-page A4 document in headless Chromium:
//   npx tsx bench/documents/pdf-preview.ts   (builds and serves its own page)
// Each run mounts the till's preview on the document's bytes and waits until every page shows;
// the floor hands the same bytes to the renderer and draws each page straight into a canvas.
// Both load the renderer's worker from the build and the standard fonts from /pdf-fonts/, and
// both open a new document (and worker) each run. Prints medians of alternating runs.
import { join } from 'node:path';
import react from '@vitejs/plugin-react';
import type { Page } from 'playwright-core';
import { build, preview } from 'vite';
import { launchChromium } from '../../e2e/support/browser.ts';
import { freePort } from '../../e2e/support/free-port.ts';
import { A4, tinyPdf } from '../../e2e/support/tiny-pdf.ts';
import { pdfStandardFonts } from '../../tools/vite/pdf-fonts.ts';

const PAGES = 10;
const RUNS = 21;
const WARM_UP = 3;

const pdf = Buffer.from(tinyPdf(Array.from({ length: PAGES }, (_, index) => ({ ...A4, title: `Facture F-2025-0042 page ${index + 1}` })))).toString('base64');

async function servePage(): Promise<{ url: string; close(): Promise<void> }> {
  const root = join(import.meta.dirname, 'page');
  const outDir = join(import.meta.dirname, '..', '.out', 'pdf-preview');
  await build({ root, configFile: false, plugins: [react(), pdfStandardFonts()], logLevel: 'error', build: { outDir, emptyOutDir: true } });
  const server = await preview({ root, configFile: false, logLevel: 'error', build: { outDir }, preview: { host: '127.0.0.1', port: await freePort(), strictPort: true } });
  return { url: server.resolvedUrls!.local[0]!, close: () => server.close() };
}

const median = (values: readonly number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

async function timeRuns(page: Page): Promise<{ preview: number[]; straight: number[] }> {
  const preview: number[] = [];
  const straight: number[] = [];
  for (let run = 0; run < WARM_UP + RUNS; run += 1) {
    const ours = await page.evaluate(([bytes, pages]) => window.drawWithPreview(bytes, pages), [pdf, PAGES] as const);
    await page.evaluate(() => window.clearPane());
    const floor = await page.evaluate((bytes) => window.drawStraight(bytes), pdf);
    await page.evaluate(() => window.clearPane());
    if (run >= WARM_UP) {
      preview.push(ours);
      straight.push(floor);
    }
  }
  return { preview, straight };
}

const served = await servePage();
const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: 1000, height: 1200 } });
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(served.url);
  await page.waitForSelector('body[data-ready="true"]', { state: 'attached' });
  const { preview, straight } = await timeRuns(page);
  if (errors.length > 0) throw new Error(`the page failed: ${errors.join('; ')}`);
  const ours = median(preview);
  const floor = median(straight);
  console.log(`PDF preview, ${PAGES} A4 pages to every page shown (median of ${RUNS}): PdfPages ${ours.toFixed(1)} ms, pdf.js straight into canvases ${floor.toFixed(1)} ms, ratio ${(ours / floor).toFixed(2)}`);
  console.log(`  ranges: PdfPages ${Math.min(...preview).toFixed(1)}–${Math.max(...preview).toFixed(1)} ms, floor ${Math.min(...straight).toFixed(1)}–${Math.max(...straight).toFixed(1)} ms`);
} finally {
  await browser.close();
  await served.close();
}

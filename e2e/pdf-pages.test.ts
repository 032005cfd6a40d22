import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { devSuite } from './support/dev-suite.ts';
import { A4, tinyPdf } from './support/tiny-pdf.ts';

const suite = devSuite();

const threePages = Buffer.from(
  tinyPdf([
    { ...A4, title: 'Facture F-2025-0042' },
    { ...A4, title: 'Page 2' },
    { width: 842, height: 595, title: 'Annexe paysage' },
  ]),
).toString('base64');

interface DrawnPage {
  cssWidth: number;
  pixelWidth: number;
  /** Whether the filled box of the page shows in its canvas. */
  inked: boolean;
}

async function openPreview(options: { deviceScaleFactor?: number } = {}): Promise<{ page: Page; fonts: string[]; errors: Error[] }> {
  const page = await suite.browser.newPage({ viewport: { width: 1000, height: 900 }, deviceScaleFactor: options.deviceScaleFactor ?? 1 });
  const fonts: string[] = [];
  const errors: Error[] = [];
  page.on('request', (request) => {
    const path = new URL(request.url()).pathname;
    if (path.startsWith('/pdf-fonts/')) fonts.push(path);
  });
  page.on('pageerror', (error) => errors.push(error));
  await page.goto(`${suite.origin}/e2e/pdf-preview/index.html`);
  await page.waitForSelector('body[data-ready="true"]', { state: 'attached' });
  return { page, fonts, errors };
}

function show(page: Page, width: number, height: number, pdf = threePages): Promise<void> {
  return page.evaluate(([base64, w, h]) => window.showPdf(base64, 'F-2025-0042', w, h), [pdf, width, height] as const);
}

function drawnPages(page: Page): Promise<DrawnPage[]> {
  return page.$$eval('[data-testid="pdf-pages"] canvas', (canvases) =>
    (canvases as HTMLCanvasElement[]).map((canvas) => {
      const context = canvas.getContext('2d')!;
      // A point inside the box drawn over the lower third of every page.
      const [r, g, b] = context.getImageData(Math.floor(canvas.width / 2), Math.floor(canvas.height * 0.8), 1, 1).data;
      return { cssWidth: parseFloat(canvas.style.width), pixelWidth: canvas.width, inked: r! < 100 && g! < 100 && b! < 100 };
    }),
  );
}

/** The sheet holds canvases only once all of a draw's pages are done. */
const threePagesShown = (page: Page) => page.waitForFunction(() => document.querySelectorAll('[data-testid="pdf-pages"] canvas').length === 3);

const drawnKey = (page: Page) => page.getAttribute('.tv-pdf-pages__sheet', 'data-drawn');

describe('PDF preview in Chromium', () => {
  test('draws every page at the device pixel ratio, fitted to the pane, with its standard font and label', async () => {
    const { page, fonts, errors } = await openPreview({ deviceScaleFactor: 2 });
    await show(page, 432, 2000);
    await threePagesShown(page);
    const pages = await drawnPages(page);
    // 432 less twice the padding leaves 400 px, which every page, portrait or landscape, is shrunk to.
    expect(pages.map((drawn) => drawn.cssWidth)).toEqual([400, 400, 400]);
    expect(pages.map((drawn) => drawn.pixelWidth)).toEqual([800, 800, 800]);
    expect(pages.every((drawn) => drawn.inked)).toBe(true);
    expect(await page.getByRole('region', { name: 'Aperçu de F-2025-0042' }).count()).toBe(1);
    // Helvetica is not embedded: the renderer's own Liberation Sans stands in, the same on every till.
    expect(fonts).toContain('/pdf-fonts/LiberationSans-Regular.ttf');
    expect(errors).toEqual([]);
    await page.close();
  });

  test('a pane too narrow draws nothing, and widening it draws at once', async () => {
    const { page } = await openPreview();
    await show(page, 100, 600);
    await page.waitForSelector('.tv-pdf-pages__sheet[data-pages="3"]', { state: 'attached' });
    // The document is open: a draw wrongly made would land well within this.
    await page.waitForTimeout(500);
    expect(await drawnPages(page)).toEqual([]);
    await page.evaluate(() => window.sizePane(300, 600));
    await threePagesShown(page);
    expect(await drawnKey(page)).toBe('268x568');
    await page.close();
  });

  test.for([
    ['a tall pane fits each page whole', 600, 500, '568x468', [330, 330, 568]],
    ['a short pane fits the width only', 600, 100, '568x-', [568, 568, 568]],
  ] as const)('%s', async ([, width, height, key, widths]) => {
    const { page } = await openPreview();
    await show(page, width, height);
    await threePagesShown(page);
    expect(await drawnKey(page)).toBe(key);
    expect((await drawnPages(page)).map((drawn) => drawn.cssWidth)).toEqual(widths);
    await page.close();
  });

  test('a drag redraws once, at the size it ends on, and swaps in all the pages at once', async () => {
    const { page } = await openPreview();
    await show(page, 500, 3000);
    await threePagesShown(page);
    const shown = await page.evaluate(async () => {
      const sheet = document.querySelector('.tv-pdf-pages__sheet')!;
      const seen: string[] = [];
      new MutationObserver((records) => {
        for (const record of records) seen.push(record.type === 'childList' ? `+${record.addedNodes.length}` : sheet.getAttribute('data-drawn')!);
      }).observe(sheet, { attributes: true, childList: true });
      // One size a frame, as a pointer drag gives them.
      for (const width of [480, 460, 440, 420]) {
        window.sizePane(width, 3000);
        await new Promise(requestAnimationFrame);
      }
      await new Promise<void>((resolve) => {
        const done = () => (sheet.getAttribute('data-drawn') === '388x2968' ? resolve() : setTimeout(done, 20));
        done();
      });
      return seen;
    });
    // All three pages replaced in one step, at the last size only: none of the drag's sizes in between.
    expect(shown).toEqual(['+3', '388x2968']);
    expect((await drawnPages(page)).map((drawn) => drawn.cssWidth)).toEqual([388, 388, 388]);
    await page.close();
  });

  test('the renderer works in its own .mjs worker, which ends when the preview is taken away', async () => {
    const { page } = await openPreview();
    const worker = page.waitForEvent('worker');
    await show(page, 500, 500);
    await threePagesShown(page);
    expect(new URL((await worker).url()).pathname).toMatch(/\/pdf\.worker\.min\.mjs$/);
    const ended = new Promise<void>((resolve) => void worker.then((started) => started.on('close', () => resolve())));
    await page.evaluate(() => window.hidePdf());
    await ended;
    expect(page.workers()).toEqual([]);
    await page.close();
  });

  const moments: [string, (page: Page) => Promise<unknown>][] = [
    ['before it is drawn', async () => {}],
    ['while the renderer is fetched', (page) => page.waitForRequest((request) => request.url().includes('pdfjs-dist'))],
    ['once its worker has started', (page) => page.waitForEvent('worker')],
  ];
  test.for(moments)('a preview taken away %s leaves no failure behind', async ([, moment]) => {
    const { page, errors } = await openPreview();
    const shown = show(page, 500, 500);
    await moment(page);
    await page.evaluate(() => window.hidePdf());
    await shown;
    // Time for the renderer's teardown to report whatever it would.
    await page.waitForTimeout(1_000);
    expect(errors.map((error) => error.message)).toEqual([]);
    await page.close();
  });

  test('a file that is no PDF shows the undrawable text', async () => {
    const { page } = await openPreview();
    await show(page, 500, 500, Buffer.from('not a PDF at all').toString('base64'));
    await page.getByText('Ce document n’a pas pu être affiché. Vous pouvez le télécharger pour le lire.').waitFor();
    expect(await drawnPages(page)).toEqual([]);
    await page.close();
  });
});

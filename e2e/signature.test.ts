import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { decodeDrawing, encodeDrawing } from '../src/components/SignaturePad/signature-stroke-codec';
import { MAX_SIGNATURE_PNG_BYTES } from '../src/components/SignaturePad/signature-png';
import type { SignatureDrawing } from '../src/components/SignaturePad/signature-drawing';
import type { RenderedPng } from './signature/signature.tsx';
import { devSuite } from './support/dev-suite.ts';

const suite = devSuite();

async function openSignaturePage(options: { fontsRefused?: boolean; deviceScaleFactor?: number } = {}): Promise<Page> {
  const page = await suite.browser.newPage({ viewport: { width: 1200, height: 900 }, deviceScaleFactor: options.deviceScaleFactor ?? 1 });
  if (options.fontsRefused) await page.route('**/fonts/dancing-script-*', (route) => route.fulfill({ status: 404 }));
  await page.goto(`${suite.origin}/e2e/signature/index.html`);
  await page.waitForFunction(() => typeof window.renderDrawn === 'function');
  return page;
}

/** A pseudo-random scribble over the whole pad: `count` points in strokes of 50, far harder to compress than ink. */
function scribble(count: number): SignatureDrawing {
  let state = 7;
  const next = () => {
    state = (state * 1_103_515_245 + 12_345) % 2 ** 31;
    return state % 1024;
  };
  return { aspect: 3, strokes: Array.from({ length: count / 50 }, () => Array.from({ length: 50 }, () => ({ x: next(), y: next() }))) };
}

/** A handwritten-looking loop line and a dot, as a customer signs. */
const signature: SignatureDrawing = {
  aspect: 3,
  strokes: [
    Array.from({ length: 300 }, (_, i) => ({ x: 60 + i * 3, y: Math.round(500 + 220 * Math.sin(i / 9) - i) })),
    [{ x: 950, y: 200 }],
  ],
};

const render = (page: Page, drawing: SignatureDrawing) => page.evaluate((d) => window.renderDrawn(d), drawing);

function expectPng(result: RenderedPng | string, width: number, height: number): asserts result is RenderedPng {
  expect(result).toMatchObject({ width, height });
  const png = result as RenderedPng;
  expect(png.bytes).toBeLessThanOrEqual(MAX_SIGNATURE_PNG_BYTES);
  // The upload is the whole file, bare: no data-address prefix.
  const bytes = Buffer.from(png.base64, 'base64');
  expect(bytes.length).toBe(png.bytes);
  expect(bytes.subarray(1, 4).toString('latin1')).toBe('PNG');
  expect(png.inked).toBeGreaterThan(0);
}

describe('signature pad in Chromium', () => {
  test('records a mouse stroke on the grid, hints while too short, and clears keeping the proportions', async () => {
    const page = await openSignaturePage({ deviceScaleFactor: 2 });
    await page.evaluate(() => window.showPad(600, 200));
    const canvas = page.locator('canvas');
    const box = (await canvas.boundingBox())!;
    expect([box.width, box.height]).toEqual([600, 200]);
    // Drawn at the screen's own density, so the ink stays sharp.
    expect(await canvas.evaluate((element: HTMLCanvasElement) => [element.width, element.height])).toEqual([1200, 400]);
    await page.getByText('Signez ici').waitFor();

    await page.mouse.move(box.x + 150, box.y + 100);
    await page.mouse.down();
    for (const dx of [10, 20, 30, 40]) await page.mouse.move(box.x + 150 + dx, box.y + 100);
    await page.mouse.up();
    // A right click draws nothing.
    await page.mouse.click(box.x + 300, box.y + 50, { button: 'right' });

    const [first] = await page.evaluate(() => window.drawings);
    expect(first!.aspect).toBe(3);
    expect(first!.strokes).toHaveLength(1);
    expect(first!.strokes[0]![0]).toEqual({ x: 256, y: 512 });
    expect(first!.strokes[0]!.at(-1)).toEqual({ x: 324, y: 512 });
    expect(await page.getByText('Signez ici').count()).toBe(0);
    await page.getByText('Signature trop courte').waitFor();

    // Enough dots for a signature bring the signer line back.
    for (let i = 0; i < 12; i += 1) await page.mouse.click(box.x + 20 + i * 30, box.y + 150);
    await page.getByText('Signature de Zoé Martin').waitFor();

    await page.getByRole('button', { name: 'Effacer' }).click();
    expect((await page.evaluate(() => window.drawings)).at(-1)).toEqual({ aspect: 3, strokes: [] });
    expect(await page.getByRole('button', { name: 'Effacer' }).isDisabled()).toBe(true);
    await page.close();
  });

  test.for([
    ['a very wide pad records the widest readable proportions', 1000, 100, 8],
    ['a very tall pad records the tallest readable proportions', 100, 800, 0.25],
  ] as const)('%s, so the till can read what it draws', async ([, width, height, aspect]) => {
    const page = await openSignaturePage();
    await page.evaluate(([w, h]) => window.showPad(w, h), [width, height] as const);
    const box = (await page.locator('canvas').boundingBox())!;
    await page.mouse.move(box.x + box.width / 4, box.y + box.height / 4);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.up();
    const [drawing] = await page.evaluate(() => window.drawings);
    expect(drawing!.aspect).toBe(aspect);
    expect(decodeDrawing(JSON.parse(JSON.stringify(encodeDrawing(drawing!))))).toEqual(drawing);
    await page.close();
  });
  test('a typed signature shows the guardian’s name in the handwriting face once it is loaded, with nothing to clear', async () => {
    const page = await openSignaturePage();
    await page.evaluate(() => window.showPad(600, 200, { signer: 'Léo Martin', guardian: 'Zoé  Martin' }));
    const typed = page.getByRole('img', { name: 'Signature' });
    await page.locator('.tv-signature-pad__typed[data-ready]').waitFor();
    expect(await typed.textContent()).toBe('Zoé Martin');
    const drawnIn = await typed.evaluate((element) => document.fonts.check(getComputedStyle(element).font, element.textContent ?? ''));
    expect(drawnIn).toBe(true);
    expect(await typed.evaluate((element) => getComputedStyle(element).fontFamily)).toMatch(/^"?Dancing Script"?/);
    expect(await page.getByRole('button', { name: 'Effacer' }).count()).toBe(0);
    expect(await page.locator('canvas').count()).toBe(0);
    await page.close();
  });
});

describe('signature images in Chromium', () => {
  test('a signature renders at 720 × 240 within the budget, fitted and centred', async () => {
    const page = await openSignaturePage();
    const png = await render(page, signature);
    expectPng(png, 720, 240);
    expect(png.inkLeft).toBeGreaterThanOrEqual(8);
    expect(png.inkRight).toBeLessThanOrEqual(711);
    expect(Math.abs((png.inkLeft + png.inkRight) / 2 - 360)).toBeLessThan(4);
    await page.close();
  });

  test.for([
    ['too dense for full size falls back to 360 × 120', 100, 360, 120],
    ['denser still falls back to 180 × 60', 1500, 180, 60],
  ] as const)('a drawing %s', async ([, points, width, height]) => {
    const page = await openSignaturePage();
    expectPng(await render(page, scribble(points)), width, height);
    await page.close();
  });

  test('a typed name loads the handwriting face and renders within the budget', async () => {
    const page = await openSignaturePage();
    expect(await page.evaluate(() => window.typedStatus('Łukasz Żółć'))).toBe('loading');
    expect(await page.evaluate(() => window.waitTyped('Łukasz Żółć'))).toBe('ready');
    expect(await page.evaluate(() => window.typedStatus('Νίκος'))).toBe('unsupported');
    const short = await page.evaluate(() => window.renderTyped('  Łukasz   Żółć '));
    expectPng(short, 720, 240);
    expect(Math.abs((short.inkLeft + short.inkRight) / 2 - 360)).toBeLessThan(12);
    // A long name is shrunk to fit between the margins of 6 % a side.
    const long = await page.evaluate(() => window.renderTyped('Marie-Bérénice de La Tour d’Auvergne-Lauraguais'));
    expectPng(long, 720, 240);
    expect(long.inkLeft).toBeGreaterThanOrEqual(36);
    expect(long.inkRight).toBeLessThanOrEqual(684);
    await page.close();
  });

  test('a face that cannot be loaded makes typing unavailable', async () => {
    const page = await openSignaturePage({ fontsRefused: true });
    expect(await page.evaluate(() => window.waitTyped('Zoé Martin'))).toBe('failed');
    expect(await page.evaluate(() => window.renderTyped('Zoé Martin'))).toBe('SIGNATURE_FONT_FAILED');
    await page.close();
  });
});

import { join } from 'node:path';
import Database from 'better-sqlite3';
import { expect, test } from 'vitest';
import { drawSignature } from '../support/signature-pad.ts';
import { sellFirstArticleByCard, tillWithOpenDrawer } from '../support/till-page.ts';
import { tillSuite } from '../support/till-suite.ts';

// The real till page and the real display page side by side, as a till in a plain browser opens its
// display: the sale's hand-over is signed on the display, reviewed on the till, recorded once, and
// its signed copy opens once it is ready.
const suite = tillSuite();

test('the sale’s hand-over is signed on the display page, reviewed and recorded once; the signed copy then opens', async () => {
  const db = new Database(join(suite.standin.dataDir, 'standin.sqlite'));
  try {
    db.prepare('UPDATE establishments SET customer_signature_enabled = 1').run();

    const { page, pageErrors } = await tillWithOpenDrawer(suite);
    await page.setViewportSize({ width: 1024, height: 768 });
    const display = await page.context().newPage();
    const displayErrors: Error[] = [];
    display.on('pageerror', (error) => displayErrors.push(error));
    await display.goto(new URL('customer-display.html', suite.tillUrl).href);
    await display.locator('[data-screen="idle"]').waitFor();

    await sellFirstArticleByCard(page, suite.standin.url);

    await page.getByTestId('sale-handover-offer').click();
    // A sale without a customer names nobody: the cashier types who signs.
    await page.getByTestId('signature-signer').fill('Julie Bernard');
    await page.getByTestId('signature-on-display').click();
    await display.locator('[data-screen="signature"]').waitFor();
    await drawSignature(display);
    await display.locator('.cd-consent input').check();
    await display.locator('.cd-signature__submit').click();
    await display.locator('[data-screen="signature-wait"]').waitFor();

    await page.getByTestId('signature-review-image').waitFor();
    await page.getByTestId('signature-review-validate').click();
    await page.getByTestId('signed-document-bike_handover').waitFor();
    expect(await page.getByTestId('sale-handover-offer').count()).toBe(0);

    const recorded = db.prepare("SELECT kind, outcome, channel, method, length(png) AS bytes FROM signature_evidences").all() as { bytes: number }[];
    expect(recorded).toEqual([{ kind: 'bike_handover', outcome: 'signed', channel: 'customer_display', method: 'drawn', bytes: expect.any(Number) }]);
    expect(recorded[0]!.bytes).toBeLessThanOrEqual(49_152);
    // The display went back to the sale's screens once the request ended.
    await display.locator('[data-screen="signature-wait"]').waitFor({ state: 'detached' });

    // The copy is ready once the list reads it so: opening it in a plain browser opens its signed address.
    const open = page.getByTestId('signed-document-open');
    await open.waitFor();
    // The success screen's own action stays in view beside the signed hand-over.
    const next = (await page.getByTestId('new-sale').boundingBox())!;
    expect(next.y + next.height).toBeLessThanOrEqual(768);
    await page.screenshot({ path: new URL('../.artifacts/signature-till-success-fr.png', import.meta.url).pathname });
    const [copy] = await Promise.all([page.context().waitForEvent('page'), open.click()]);
    await copy.waitForLoadState('domcontentloaded').catch(() => {});
    expect(copy.url()).toMatch(/\/files\/[A-Za-z0-9_-]{43}$/);
    expect(pageErrors).toEqual([]);
    expect(displayErrors).toEqual([]);
  } finally {
    db.close();
  }
});

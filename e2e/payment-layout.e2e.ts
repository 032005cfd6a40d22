import { mkdirSync } from 'node:fs';
import type { Locator, Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { payFiveInCash, scannableArticles, scanOntoTicket, tillWithOpenDrawer } from './support/till-page.ts';
import { tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

/** The window of the native till, and the smallest screen a till runs on. */
const SIZES = [
  { width: 1200, height: 800 },
  { width: 1024, height: 768 },
] as const;

/** Whether the element is drawn whole inside the window, and is what a press at its centre reaches. */
async function reachable(page: Page, locator: Locator): Promise<boolean> {
  const box = await locator.boundingBox();
  const viewport = page.viewportSize()!;
  if (!box || box.x < 0 || box.y < 0 || box.x + box.width > viewport.width || box.y + box.height > viewport.height) return false;
  return locator.evaluate((element, [x, y]) => element.contains(document.elementFromPoint(x!, y!)), [box.x + box.width / 2, box.y + box.height / 2]);
}

/** Whether the element lies within the card around it. */
async function within(locator: Locator, card: Locator): Promise<boolean> {
  const [box, outer] = [await locator.boundingBox(), await card.boundingBox()];
  return Boolean(box && outer && box.x >= outer.x && box.y >= outer.y && box.x + box.width <= outer.x + outer.width && box.y + box.height <= outer.y + outer.height);
}

test('with two tenders on a four-line ticket, the ticket lines and the validation stay in view and every button in its card, at both till sizes and in French and German; the validation does not move when change appears', async () => {
  const { page, pageErrors } = await tillWithOpenDrawer(suite);
  const articles = (await scannableArticles(page, suite.standin.url)).slice(0, 4);
  expect(articles).toHaveLength(4);
  await scanOntoTicket(page, articles);
  const cash = await payFiveInCash(page);
  await page.getByTestId('tender-card').click();
  await page.getByTestId('payment-line-card').waitFor();
  // A press on the card line's amount brings the keypad, the tallest part of the panel.
  await page.getByTestId('payment-amount-card').focus();
  await page.getByTestId('keypad-7').waitFor();

  const panel = page.getByTestId('payment-panel');
  const side = page.locator('.tv-till__side');
  for (const language of ['fr', 'de'] as const) {
    if (language === 'de') {
      await page.getByTestId('account-open').click();
      await page.getByTestId('account-language').click();
      await page.getByRole('option', { name: 'Deutsch' }).click();
      await page.keyboard.press('Escape');
      await page.getByTestId('record-sale').filter({ hasText: 'Verkauf buchen' }).waitFor();
    }
    for (const size of SIZES) {
      await page.setViewportSize(size);
      await page.screenshot({ path: `${artifacts}payment-two-tenders-${language}-${size.width}x${size.height}.png` });
      expect(await reachable(page, page.getByTestId('record-sale')), `validation at ${size.width}x${size.height}`).toBe(true);
      for (const line of await page.getByTestId('ticket-line').all()) expect(await reachable(page, line), `ticket line at ${size.width}x${size.height}`).toBe(true);
      for (const button of [page.getByTestId('close-payment'), panel.getByRole('button', { name: language === 'fr' ? 'Effacer' : 'Löschen' })]) {
        expect(await within(button, panel)).toBe(true);
      }
      for (const button of [page.getByTestId('clear-ticket'), page.getByTestId('till-end-of-day')]) expect(await within(button, side)).toBe(true);
    }
  }

  // Cash handed over beyond what is due adds the change row above the validation, which stays put.
  const before = await page.getByTestId('record-sale').boundingBox();
  await page.getByTestId('payment-line-card').getByRole('button', { name: 'Diese Zahlung entfernen' }).click();
  await cash.fill('500');
  await cash.press('Enter');
  await page.getByTestId('payment-change').waitFor();
  expect(await page.getByTestId('record-sale').boundingBox()).toEqual(before);
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

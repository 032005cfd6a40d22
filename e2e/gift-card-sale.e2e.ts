import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import Database from 'better-sqlite3';
import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { scannableArticles, scanOntoTicket, tillWithOpenDrawer } from './support/till-page.ts';
import { chooseLanguage, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('a 50 € gift card sold at the till, its slip saved as PDF, pays part of a later sale and shows its balance on the stored-values screen', async () => {
  const { page, pageErrors } = await tillWithOpenDrawer(suite);
  const db = new Database(join(suite.standin.dataDir, 'standin.sqlite'), { readonly: true });
  try {
    await page.setViewportSize({ width: 1024, height: 768 });
    await page.getByTestId('gift-card-tile').click();
    await page.getByTestId('gift-card-quick-5000').click();
    await page.waitForTimeout(300);
    await page.screenshot({ path: `${artifacts}gift-card-tile-fr.png` });
    await page.getByTestId('gift-card-add').click();
    await page.getByTestId('pay').click();
    await page.getByTestId('payment-panel').waitFor();
    await page.getByTestId('tender-cash').click();
    expect(await page.getByTestId('payment-remaining').textContent()).toMatch(/^0,00/);
    await page.getByTestId('record-sale').click();
    const code = (await page.getByTestId('issued-gift-card-code').textContent())!;
    expect(code).toMatch(/^CC-\w{4}-\w{4}-\w{4}$/);
    await page.waitForTimeout(300);
    await page.screenshot({ path: `${artifacts}gift-card-issued-fr.png` });
    // The browser prints nothing directly: the card's print action saves its PDF.
    const [slip] = await Promise.all([page.waitForEvent('download'), page.getByTestId('gift-card-print').click()]);
    expect(slip.suggestedFilename()).toBe(`carte-cadeau-${code.slice(-4).toLowerCase()}.pdf`);
    expect(readFileSync((await slip.path())!, 'latin1').startsWith('%PDF-')).toBe(true);

    // A later sale: 10,00 € from the card, the rest in cash.
    await page.getByTestId('new-sale').click();
    const [article] = await scannableArticles(page, suite.standin.url);
    await scanOntoTicket(page, [article!]);
    await page.getByTestId('pay').click();
    await page.getByTestId('payment-panel').waitFor();
    await page.getByTestId('tender-gift_card').click();
    await page.getByTestId('stored-value-code').fill(code);
    await page.getByTestId('stored-value-balance').waitFor();
    await page.getByTestId('stored-value-amount').fill('10,00');
    await page.getByTestId('stored-value-add').click();
    await page.getByTestId('payment-line-gift_card').waitFor();
    await page.getByTestId('tender-cash').click();
    await page.getByTestId('record-sale').click();
    await page.getByTestId('sale-success').waitFor();
    const last4 = code.slice(-4);
    expect(db.prepare("SELECT balance_cents, initial_amount_cents FROM stored_values WHERE code_last4 = ? AND kind = 'gift_card'").get(last4)).toEqual({ balance_cents: 4_000, initial_amount_cents: 5_000 });

    await page.getByTestId('new-sale').click();
    await page.evaluate(() => (window.location.hash = '#/stored-values'));
    await page.getByTestId('stored-value-row').filter({ hasText: last4 }).filter({ hasText: '40,00' }).waitFor();
    await screenshotFilteredList(page, 'fr');

    // The tile in another language.
    await page.evaluate(() => (window.location.hash = '#/'));
    await chooseLanguage(page, 'English');
    await page.getByTestId('gift-card-tile').click();
    await page.getByTestId('gift-card-dialog').filter({ hasText: 'Sell a gift card' }).waitFor();
    await page.getByTestId('gift-card-amount').fill('0');
    await page.waitForTimeout(300);
    await page.screenshot({ path: `${artifacts}gift-card-tile-en.png` });
    await page.keyboard.press('Escape');
    await screenshotFilteredList(page, 'en');
    expect(pageErrors).toEqual([]);
  } finally {
    db.close();
  }
});

/** The stored-values screen with two filters set, at 1024 x 768: the views, the filters and their count, the export in view. */
async function screenshotFilteredList(page: Page, lang: string) {
  await page.evaluate(() => (window.location.hash = '#/stored-values'));
  await page.getByTestId('stored-values-kind-gift_card').click();
  await page.getByTestId('stored-values-status').click();
  await page.getByRole('option', { name: 'Active', exact: true }).click();
  await page.getByTestId('stored-values-filter-count').waitFor();
  // The count shows from the first filter on; the address follows the second after its render.
  await expect.poll(() => page.evaluate(() => window.location.hash)).toMatch(/kind=gift_card.*status=active|status=active.*kind=gift_card/);
  await page.getByTestId('stored-value-row').first().waitFor();
  expect(await page.getByTestId('stored-values-export').isVisible()).toBe(true);
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}stored-values-filters-${lang}.png` });
}

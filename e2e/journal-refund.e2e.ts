import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import Database from 'better-sqlite3';
import type { Locator, Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { callFromPage, scannableOf, scanOntoTicket, tillWithOpenDrawer, type ListedArticle } from './support/till-page.ts';
import { chooseLanguage, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

/**
 * Rings up a 50 € gift card and one article, 10,00 paid on the shop's terminal and the rest in
 * cash. A sale that sold a gift card is taken back in the journal, not at the till.
 */
async function sellPartlyByCard(page: Page, article: ListedArticle & { barcode: string }) {
  await page.getByTestId('gift-card-tile').click();
  await page.getByTestId('gift-card-quick-5000').click();
  await page.getByTestId('gift-card-add').click();
  await scanOntoTicket(page, [article]);
  await page.getByTestId('pay').click();
  await page.getByTestId('payment-panel').waitFor();
  await page.getByTestId('tender-terminal').click();
  await page.getByTestId('terminal-amount').fill('10,00');
  await page.getByTestId('terminal-start').click();
  await page.getByTestId('payment-line-terminal').waitFor();
  await page.getByTestId('tender-cash').click();
  await page.getByTestId('record-sale').click();
  await page.getByTestId('sale-success').waitFor();
  await page.getByTestId('new-sale').click();
}

/** Chooses one unit of the article, and not the gift card. */
async function chooseArticle(drawer: Locator, article: ListedArticle) {
  await drawer.locator('[data-testid^="refund-line-"]').filter({ hasText: article.name }).first().locator('input').fill('1');
}

/** Opens the newest sale's drawer from the journal, once it lists `sales` sales, and its refund form. */
async function openRefundForm(page: Page, sales: number) {
  await page.getByTestId('rail-journal').click();
  const rows = page.getByTestId('journal-row').filter({ hasText: /Vente|Sale/ });
  await rows.nth(sales - 1).waitFor();
  await rows.first().click();
  const drawer = page.getByTestId('sale-drawer');
  await drawer.getByTestId('sale-refund').click();
  await drawer.getByTestId('refund-form').waitFor();
  return drawer;
}

test('a sale paid partly by card is refunded on the card and the rest in cash, then restocked', async () => {
  const { page, pageErrors } = await tillWithOpenDrawer(suite);
  await page.setViewportSize({ width: 1024, height: 768 });
  expect((await callFromPage(page, suite.standin.url, '/testing/card-terminal', { readers: [{ id: 'tmr_counter', label: 'TPE comptoir' }] })).status).toBe(200);
  const [article] = scannableOf((await callFromPage<ListedArticle[]>(page, suite.standin.url, '/products')).body).filter((candidate) => candidate.price_cents! > 1000);
  await sellPartlyByCard(page, article!);

  const drawer = await openRefundForm(page, 1);
  await chooseArticle(drawer, article!);
  await drawer.getByTestId('refund-mode-card_back').click();
  await drawer.getByTestId('refund-plan-notice').filter({ hasText: /^Choisissez comment rendre les .+ restants\.$/ }).waitFor();
  await drawer.getByTestId('refund-remainder-cash_back').click();
  await drawer.getByTestId('refund-plan').filter({ hasText: 'Rendu en espèces' }).waitFor();
  const submit = drawer.getByTestId('refund-submit');
  expect(await submit.isVisible()).toBe(true);
  expect(await submit.evaluate((button) => button.getBoundingClientRect().bottom <= window.innerHeight)).toBe(true);
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}journal-refund-form-fr.png` });
  await submit.click();

  await drawer.getByTestId('refund-done').waitFor();
  await drawer.getByTestId('refund-done-cash').waitFor();
  await drawer.getByTestId('refund-restock-button').waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}journal-refund-done-fr.png` });
  await drawer.getByTestId('refund-restock-button').click();
  await drawer.getByTestId('refund-restock-done').waitFor();

  const db = new Database(join(suite.standin.dataDir, 'standin.sqlite'), { readonly: true });
  try {
    const [refund] = db.prepare("SELECT payload FROM journal_entries WHERE entry_type = 'refund'").all() as { payload: string }[];
    const legs = (JSON.parse(refund!.payload) as { settlement: { legs: { method: string; amount_cents: number }[] } }).settlement.legs;
    expect(legs.map((leg) => [leg.method, leg.amount_cents])).toEqual([
      ['card', 1000],
      ['cash', article!.price_cents! - 1000],
    ]);
    expect(db.prepare("SELECT sum(amount_cents) AS cents FROM card_refunds WHERE status = 'succeeded'").get()).toEqual({ cents: 1000 });
    expect(db.prepare('SELECT stock_qty FROM products WHERE id = ?').get(article!.id)).toEqual({ stock_qty: article!.stock_qty });
  } finally {
    db.close();
  }

  // The same form in English, on a second sale.
  await page.getByTestId('sale-drawer').getByTestId('refund-done-close').click();
  await page.keyboard.press('Escape');
  await chooseLanguage(page, 'English');
  await page.getByTestId('rail-caisse').click();
  await sellPartlyByCard(page, article!);
  const english = await openRefundForm(page, 2);
  await chooseArticle(english, article!);
  await english.getByTestId('refund-mode-card_back').click();
  await english.getByTestId('refund-remainder-credit_note').click();
  await english.getByTestId('refund-submit').filter({ hasText: /^Refund / }).waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}journal-refund-form-en.png` });
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

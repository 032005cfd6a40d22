import { join } from 'node:path';
import Database from 'better-sqlite3';
import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import type { DisplayScreen, DisplaySnapshot } from '../src/customer-display/protocol/messages';
import { scannableArticles, scanOntoTicket, tillWithOpenDrawer } from './support/till-page.ts';
import { tillSuite } from './support/till-suite.ts';

const suite = tillSuite();

declare global {
  interface Window {
    shownScreens: DisplayScreen[];
    shownShop: DisplaySnapshot['shop'] | null;
  }
}

/** A page beside the till that listens on the browser channel as a display does, and says hello. */
async function listeningDisplay(till: Page): Promise<Page> {
  const display = await till.context().newPage();
  await display.goto(new URL('customer-display.html', suite.tillUrl).href);
  await display.evaluate(() => {
    window.shownScreens = [];
    window.shownShop = null;
    const channel = new BroadcastChannel('tarvo-customer-display');
    channel.onmessage = (event: MessageEvent) => {
      if (event.data?.type !== 'snapshot') return;
      window.shownScreens.push(event.data.snapshot.screen);
      window.shownShop = event.data.snapshot.shop;
    };
    channel.postMessage({ v: 1, type: 'hello' });
  });
  return display;
}

const lastShown = (display: Page) => display.evaluate(() => window.shownScreens.at(-1) ?? null);

async function waitForShown(display: Page, type: DisplayScreen['type']): Promise<DisplayScreen> {
  await display.waitForFunction((wanted) => window.shownScreens.at(-1)?.type === wanted, type);
  return (await lastShown(display))!;
}

test('a display on the browser channel gets the shop with its settings and follows a sale from its first article to the thanks, kept 20 s after the ticket empties', async () => {
  // The shop's own words for its displays; a review link that is not https never reaches them.
  const db = new Database(join(suite.standin.dataDir, 'standin.sqlite'));
  try {
    db.prepare(
      `INSERT INTO customer_display_settings (establishment_id, welcome_line_1, review_url, review_caption, offer_receipt_qr, updated_at)
       SELECT id, ' Bienvenue chez nous ', 'http://avis.example', 'Votre avis', 0, '2026-01-01T00:00:00Z' FROM establishments WHERE name = 'Cycles Démo'`,
    ).run();
  } finally {
    db.close();
  }
  const { page, pageErrors } = await tillWithOpenDrawer(suite);
  const display = await listeningDisplay(page);
  // The display said hello: it gets the current screen at once.
  await waitForShown(display, 'idle');
  await display.waitForFunction(() => window.shownShop?.settings.welcomeLine1 === 'Bienvenue chez nous');
  expect(await display.evaluate(() => window.shownShop)).toMatchObject({
    name: 'Cycles Démo — Lyon',
    settings: { reviewUrl: null, reviewCaption: null, offerReceiptQr: false, offerReceiptEmail: true },
  });

  const [article] = await scannableArticles(page, suite.standin.url);
  await scanOntoTicket(page, [article!]);
  const cart = await waitForShown(display, 'cart');
  expect(cart).toMatchObject({ kind: 'sale', lines: [{ key: 'line-0', label: article!.name, role: 'article', quantity: 1 }] });

  await page.getByTestId('pay').click();
  await page.getByTestId('tender-card').click();
  const payment = await waitForShown(display, 'payment');
  expect(payment).toMatchObject({ remainingCents: 0, terminalPending: false, payments: [{ key: 'pay-0', method: 'card', cardLast4: null }] });

  await page.getByTestId('record-sale').click();
  await page.getByTestId('sale-success').waitFor();
  const done = await waitForShown(display, 'done');
  if (done.type !== 'done' || payment.type !== 'payment') throw new Error('unexpected screens');
  expect(await page.getByTestId('sale-success').textContent()).toContain(done.receiptNumber);
  expect(done).toMatchObject({ kind: 'sale', doneId: `sale-${done.receiptNumber}`, totalTtcCents: payment.dueCents, changeCents: 0 });

  // A new sale empties the ticket: the customer keeps the thanks for 20 s, then the welcome.
  await page.getByTestId('new-sale').click();
  await page.clock.runFor(19_000);
  expect((await lastShown(display))?.type).toBe('done');
  await page.clock.runFor(1_500);
  await waitForShown(display, 'idle');
  expect(pageErrors).toEqual([]);
});

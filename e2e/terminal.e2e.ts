import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import Database from 'better-sqlite3';
import { expect, test } from 'vitest';
import { callFromPage, payFiveInCash, scannableArticles, scanOntoTicket, tillAtCounter, tillWithOpenDrawer } from './support/till-page.ts';
import { chooseLanguage, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

/** Whether the element is drawn whole inside the window. */
async function inView(page: Page, locator: Locator): Promise<boolean> {
  const box = await locator.boundingBox();
  const viewport = page.viewportSize()!;
  return Boolean(box && box.x >= 0 && box.y >= 0 && box.x + box.width <= viewport.width && box.y + box.height <= viewport.height);
}

test('a sale paid part cash, part on the terminal after one declined card, records the captured payment once', async () => {
  const { page, pageErrors, sessionId } = await tillWithOpenDrawer(suite);
  const scripted = await callFromPage(page, suite.standin.url, '/testing/card-terminal', {
    readers: [{ id: 'tmr_counter', label: 'TPE comptoir' }],
    next_payments: [
      { outcome: 'decline', polls: 1, failure_code: 'STRIPE_CARD_DECLINED' },
      { outcome: 'succeed', polls: 2 },
    ],
  });
  expect(scripted.status).toBe(200);
  const [article] = await scannableArticles(page, suite.standin.url);
  await scanOntoTicket(page, [article!]);

  await payFiveInCash(page);

  // The terminal's entry starts with what remains; the only reader takes the payment without a choice.
  await page.getByTestId('tender-terminal').click();
  const remaining = (await page.getByTestId('payment-remaining').textContent())!;
  expect(await page.getByTestId('terminal-amount').inputValue()).toBe(remaining);
  await page.getByTestId('terminal-start').click();
  await page.getByTestId('terminal-waiting').filter({ hasText: 'Présentez la carte sur le terminal…' }).waitFor();
  const declined = page.locator('[data-decline="true"]').getByTestId('terminal-message');
  await declined.filter({ hasText: 'Carte refusée.' }).waitFor();
  await page.screenshot({ path: `${artifacts}terminal-declined-fr.png` });
  expect(await page.getByTestId('payment-line-terminal').count()).toBe(0);

  await page.getByTestId('terminal-start').click();
  await page.getByTestId('payment-line-terminal').waitFor();
  expect(await page.getByTestId('payment-remaining').textContent()).toMatch(/^0,00/);
  await page.getByTestId('record-sale').click();
  await page.getByTestId('sale-success').waitFor();

  const db = new Database(join(suite.standin.dataDir, 'standin.sqlite'), { readonly: true });
  try {
    const [sale] = db.prepare('SELECT id, total_ttc_cents FROM sales WHERE cash_session_id = ?').all(sessionId) as { id: string; total_ttc_cents: number }[];
    expect(db.prepare('SELECT method, amount_cents FROM sale_payments WHERE sale_id = ? ORDER BY position').all(sale!.id)).toEqual([
      { method: 'cash', amount_cents: 500 },
      { method: 'card_stripe', amount_cents: sale!.total_ttc_cents - 500 },
    ]);
    const payments = db.prepare("SELECT status, amount_cents, sale_id FROM card_payments WHERE reader_id = 'tmr_counter' ORDER BY created_at").all();
    expect(payments).toEqual([
      { status: 'failed', amount_cents: sale!.total_ttc_cents - 500, sale_id: null },
      { status: 'succeeded', amount_cents: sale!.total_ttc_cents - 500, sale_id: sale!.id },
    ]);
  } finally {
    db.close();
  }
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

test('a start whose answer is lost is followed through the pending lookup instead of a second start, and the payment that pays the whole ticket records the sale by itself', async () => {
  const { page, pageErrors, sessionId } = await tillAtCounter(suite);
  const since = new Date().toISOString();
  await page.setViewportSize({ width: 1024, height: 768 });
  await callFromPage(page, suite.standin.url, '/testing/card-terminal', {
    readers: [{ id: 'tmr_counter', label: 'TPE comptoir' }],
    next_payments: [{ outcome: 'succeed', polls: 3, lose_answer: true }],
  });
  const starts: string[] = [];
  page.on('request', (request) => {
    if (request.method() === 'POST' && new URL(request.url()).pathname === '/caisse/payments/card') starts.push(request.url());
  });
  const [article] = await scannableArticles(page, suite.standin.url);
  await scanOntoTicket(page, [article!]);
  await page.getByTestId('pay').click();
  await page.getByTestId('tender-terminal').click();
  await page.getByTestId('terminal-entry').waitFor();
  expect(await inView(page, page.getByTestId('terminal-start'))).toBe(true);
  await page.screenshot({ path: `${artifacts}terminal-entry-fr.png` });

  await page.getByTestId('terminal-start').click();
  await page.getByTestId('terminal-waiting').waitFor();
  await page.screenshot({ path: `${artifacts}terminal-waiting-fr.png` });
  await page.getByTestId('sale-success').waitFor();
  expect(starts).toHaveLength(1);

  const db = new Database(join(suite.standin.dataDir, 'standin.sqlite'), { readonly: true });
  try {
    const sales = db.prepare('SELECT id, total_ttc_cents FROM sales WHERE cash_session_id = ? AND created_at >= ?').all(sessionId, since) as { id: string; total_ttc_cents: number }[];
    expect(sales).toHaveLength(1);
    const payments = db.prepare('SELECT status, amount_cents, sale_id FROM card_payments WHERE created_at >= ?').all(since);
    expect(payments).toEqual([{ status: 'succeeded', amount_cents: sales[0]!.total_ttc_cents, sale_id: sales[0]!.id }]);
  } finally {
    db.close();
  }

  // The same entry in German keeps its start in view.
  await page.getByTestId('new-sale').click();
  await chooseLanguage(page, 'Deutsch');
  await scanOntoTicket(page, [article!]);
  await page.getByTestId('pay').click();
  await page.getByTestId('tender-terminal').click();
  await page.getByTestId('terminal-entry').waitFor();
  expect(await inView(page, page.getByTestId('terminal-start'))).toBe(true);
  expect(await inView(page, page.getByTestId('record-sale'))).toBe(true);
  await page.screenshot({ path: `${artifacts}terminal-entry-de.png` });
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

test('closing the panel or clearing the ticket with a captured terminal line asks first; the refund gives the payment back and the clearing goes on', async () => {
  const { page, pageErrors } = await tillAtCounter(suite);
  await callFromPage(page, suite.standin.url, '/testing/card-terminal', { next_payments: [{ outcome: 'succeed', polls: 1 }] });
  const [article] = await scannableArticles(page, suite.standin.url);
  await scanOntoTicket(page, [article!]);
  await page.getByTestId('pay').click();
  await page.getByTestId('tender-terminal').click();
  await page.getByTestId('terminal-amount').fill('10,00');
  await page.getByTestId('terminal-start').click();
  await page.getByTestId('payment-line-terminal').waitFor();

  await page.getByTestId('close-payment').click();
  await page.getByTestId('terminal-guard').filter({ hasText: '10,00' }).waitFor();
  await page.screenshot({ path: `${artifacts}terminal-guard-de.png` });
  await page.getByTestId('terminal-guard-keep').click();
  expect(await page.getByTestId('payment-line-terminal').count()).toBe(1);
  // Clearing the ticket asks the same, in its own words, and clears it once the payment is refunded.
  await page.getByTestId('clear-ticket').click();
  await page.getByTestId('terminal-guard').filter({ hasText: 'Zum Leeren des Bons' }).waitFor();
  await page.getByTestId('terminal-guard-refund').click();
  await page.getByTestId('terminal-guard').waitFor({ state: 'detached' });
  await page.getByTestId('payment-panel').waitFor({ state: 'detached' });

  const db = new Database(join(suite.standin.dataDir, 'standin.sqlite'), { readonly: true });
  try {
    expect(db.prepare('SELECT status, amount_cents FROM card_payments ORDER BY created_at DESC LIMIT 1').get()).toEqual({ status: 'refunded', amount_cents: 1000 });
  } finally {
    db.close();
  }
  expect(await page.getByTestId('payment-line-terminal').count()).toBe(0);
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

test('a captured payment no sale took is listed in the panel, attached to the ticket and recorded with the sale', async () => {
  const { page, pageErrors } = await tillAtCounter(suite);
  await callFromPage(page, suite.standin.url, '/testing/card-terminal', { next_payments: [{ outcome: 'succeed', polls: 1 }] });
  const started = await callFromPage<{ payment_intent_id: string }>(page, suite.standin.url, '/caisse/payments/card', { amount_cents: 700 });
  const captured = await callFromPage<{ status: string }>(page, suite.standin.url, `/caisse/payments/card/${started.body.payment_intent_id}`);
  expect(captured.body.status).toBe('succeeded');

  const [article] = await scannableArticles(page, suite.standin.url);
  await scanOntoTicket(page, [article!]);
  await page.getByTestId('pay').click();
  const orphans = page.getByTestId('terminal-orphans');
  await orphans.waitFor();
  expect(await orphans.getByTestId('terminal-orphan').count()).toBe(1);
  await orphans.getByTestId('terminal-orphan-attach').click();
  await page.getByTestId('payment-line-terminal').waitFor();
  await orphans.waitFor({ state: 'detached' });
  await page.getByTestId('tender-cash').click();
  await page.getByTestId('record-sale').click();
  await page.getByTestId('sale-success').waitFor();

  const db = new Database(join(suite.standin.dataDir, 'standin.sqlite'), { readonly: true });
  try {
    const { sale_id: saleId } = db.prepare('SELECT sale_id FROM card_payments WHERE id = ?').get(started.body.payment_intent_id) as { sale_id: string };
    expect(db.prepare("SELECT amount_cents FROM sale_payments WHERE sale_id = ? AND method = 'card_stripe'").all(saleId)).toEqual([{ amount_cents: 700 }]);
  } finally {
    db.close();
  }
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

test('a payment still on the reader when the till opens again is followed through the pending lookup, then waits among the orphans for the next ticket', async () => {
  const { page, pageErrors } = await tillAtCounter(suite);
  await callFromPage(page, suite.standin.url, '/testing/card-terminal', { readers: [{ id: 'tmr_counter', label: 'TPE comptoir' }], next_payments: [{ outcome: 'succeed', polls: 2 }] });
  const [article] = await scannableArticles(page, suite.standin.url);
  await scanOntoTicket(page, [article!]);
  const started = await callFromPage<{ payment_intent_id: string }>(page, suite.standin.url, '/caisse/payments/card', { amount_cents: 600 });
  expect(started.status).toBe(201);

  await page.reload();
  await page.getByTestId('terminal-waiting').waitFor();
  await page.getByTestId('terminal-waiting').waitFor({ state: 'detached' });
  // The ticket did not outlive the reload: the captured payment waits among the orphans for the next one.
  await scanOntoTicket(page, [article!]);
  await page.getByTestId('pay').click();
  await page.getByTestId('terminal-orphans').getByTestId('terminal-orphan-attach').click();
  await page.getByTestId('payment-line-terminal').waitFor();
  expect(await page.getByTestId('payment-amount-terminal').inputValue()).toMatch(/^6,00/);
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

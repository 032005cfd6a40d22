import { join } from 'node:path';
import Database from 'better-sqlite3';
import { expect, test } from 'vitest';
import { callFromPage, scannableArticles, scanOntoTicket, tillWithOpenDrawer } from './support/till-page.ts';
import { tillSuite } from './support/till-suite.ts';

const suite = tillSuite();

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

  await page.getByTestId('pay').click();
  await page.getByTestId('payment-panel').waitFor();
  await page.getByTestId('tender-cash').click();
  const cash = page.getByTestId('payment-amount-cash');
  await cash.fill('5,00');
  await cash.press('Enter');

  // The terminal's entry starts with what remains; the only reader takes the payment without a choice.
  await page.getByTestId('tender-terminal').click();
  const remaining = (await page.getByTestId('payment-remaining').textContent())!;
  expect(await page.getByTestId('terminal-amount').inputValue()).toBe(remaining);
  await page.getByTestId('terminal-start').click();
  await page.getByTestId('terminal-waiting').filter({ hasText: 'Présentez la carte sur le terminal…' }).waitFor();
  const declined = page.locator('[data-decline="true"]').getByTestId('terminal-message');
  await declined.filter({ hasText: 'Carte refusée.' }).waitFor();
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

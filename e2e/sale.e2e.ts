import { join } from 'node:path';
import Database from 'better-sqlite3';
import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { readChain, verifyChain } from '../standin/src/journal/chain.ts';
import { callFromPage as callServiceFromPage, scan } from './support/till-page.ts';
import { adoptRegister, freshTill, signInAndPickShop, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();

interface Article {
  name: string;
  barcode: string | null;
  type: string;
  stock_qty: number | null;
  price_cents: number | null;
  vat_rate: number | null;
  for_sale: boolean;
  variants: unknown[];
}

const callFromPage = <T>(page: Page, path: string, body?: unknown) => callServiceFromPage<T>(page, suite.standin.url, path, body);

test('two scanned articles paid part cash, part card keyed by hand, are recorded once and sealed in a valid chain', async () => {
  const { page, pageErrors } = await freshTill(suite, '#/till');
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Comptoir');
  const opened = await callFromPage<{ id: string }>(page, '/sessions/open', { opening_float_cents: 10_000 });
  expect(opened.status).toBe(201);
  await page.reload();
  await page.getByTestId('till-screen').waitFor();

  const catalogue = (await callFromPage<Article[]>(page, '/products')).body;
  const [first, second] = catalogue.filter(
    (article) => article.type === 'consumable' && article.barcode && (article.stock_qty ?? 0) > 0 && article.price_cents && article.vat_rate !== null && article.for_sale && article.variants.length === 0,
  );
  expect(second).toBeDefined();
  await page.getByTestId('ticket-total').click();
  await scan(page, first!.barcode!);
  await page.getByTestId('ticket-line').filter({ hasText: first!.name }).waitFor();
  await scan(page, second!.barcode!);
  await page.getByTestId('ticket-line').filter({ hasText: second!.name }).waitFor();

  await page.getByTestId('pay').click();
  await page.getByTestId('payment-panel').waitFor();
  await page.getByTestId('tender-cash').click();
  const cash = page.getByTestId('payment-amount-cash');
  await cash.fill('5,00');
  await cash.press('Enter');
  await page.getByTestId('tender-card').click();
  await page.getByTestId('payment-line-card').waitFor();
  expect(await page.getByTestId('payment-remaining').textContent()).toMatch(/^0,00/);
  await page.getByTestId('record-sale').click();
  await page.getByTestId('sale-success').waitFor();

  const db = new Database(join(suite.standin.dataDir, 'standin.sqlite'), { readonly: true });
  try {
    const sales = db.prepare('SELECT id, establishment_id, terminal_id, total_ttc_cents FROM sales WHERE cash_session_id = ?').all(opened.body.id) as
      { id: string; establishment_id: string; terminal_id: string; total_ttc_cents: number }[];
    expect(sales).toHaveLength(1);
    const payments = db.prepare('SELECT method, amount_cents FROM sale_payments WHERE sale_id = ? ORDER BY position').all(sales[0]!.id);
    expect(payments).toEqual([{ method: 'cash', amount_cents: 500 }, { method: 'card', amount_cents: sales[0]!.total_ttc_cents - 500 }]);
    const chain = readChain(db as never, sales[0]!.establishment_id, sales[0]!.terminal_id);
    expect(chain.map((entry) => entry.entry_type)).toEqual(['session_open', 'sale']);
    expect(verifyChain(chain).valid).toBe(true);
  } finally {
    db.close();
  }
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

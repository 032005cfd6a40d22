import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import Database from 'better-sqlite3';
import { expect, test } from 'vitest';
import { scannableArticles, scanOntoTicket, tillWithOpenDrawer } from './support/till-page.ts';
import { tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('the cashier types a line’s price and label, takes money off the other line and 10 % off the ticket; the service records the manual price and both discounts', async () => {
  const { page, pageErrors, sessionId } = await tillWithOpenDrawer(suite);
  const [first, second] = await scannableArticles(page, suite.standin.url);
  expect(second).toBeDefined();
  await scanOntoTicket(page, [first!, second!]);

  const lineOf = (name: string) => page.getByTestId('ticket-line').filter({ hasText: name });
  await lineOf(first!.name).getByTestId('edit-line').click();
  const editor = page.getByTestId('line-editor');
  await editor.waitFor();
  await page.getByTestId('line-editor-label').fill('Article remis en état');
  await page.getByTestId('line-editor-price').fill('12,34');
  await page.getByTestId('line-discount-value').fill('150');
  await page.getByTestId('line-discount-refusal').filter({ hasText: 'Une remise ne peut pas dépasser 100 % de la ligne.' }).waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}line-editor-fr.png` });
  expect(await page.getByTestId('line-editor-apply').isDisabled()).toBe(true);
  await page.getByTestId('line-discount-remove').click();
  await page.getByTestId('line-editor-apply').click();
  await editor.waitFor({ state: 'detached' });
  const edited = lineOf('Article remis en état');
  await edited.getByText('Prix manuel').waitFor();
  expect(await edited.getByTestId('line-amount').textContent()).toBe('12,34\u202f€');

  await lineOf(second!.name).getByTestId('edit-line').click();
  await page.getByTestId('line-discount-amount').click();
  await page.getByTestId('line-discount-value').fill('1');
  await page.getByTestId('line-editor-apply').click();
  await editor.waitFor({ state: 'detached' });

  await page.getByTestId('ticket-discount-open').click();
  await page.getByTestId('ticket-discount-value').fill('10');
  await page.screenshot({ path: `${artifacts}ticket-discount-entry-fr.png` });
  await page.getByTestId('ticket-discount-apply').click();
  await page.getByTestId('ticket-discount-amount').waitFor();
  await page.screenshot({ path: `${artifacts}ticket-discount-fr.png` });
  const shownTotal = (await page.getByTestId('ticket-total').textContent())!.replace(/[^\d,]/g, '');

  await page.getByTestId('pay').click();
  await page.getByTestId('payment-panel').waitFor();
  await page.getByTestId('tender-card').click();
  await page.getByTestId('record-sale').click();
  await page.getByTestId('sale-success').waitFor();
  // The sale is recorded: the ticket is blank again and its discount with it.
  await page.getByTestId('ticket-discount').waitFor({ state: 'detached' });

  const db = new Database(join(suite.standin.dataDir, 'standin.sqlite'), { readonly: true });
  try {
    const sale = db.prepare('SELECT id, total_ttc_cents, adjustments FROM sales WHERE cash_session_id = ?').get(sessionId) as { id: string; total_ttc_cents: number; adjustments: string };
    expect((sale.total_ttc_cents / 100).toFixed(2).replace('.', ',')).toBe(shownTotal);
    const lines = db
      .prepare('SELECT product_id, custom_label, unit_ttc_cents, manual_price, line_discount_input_cents, line_discount_cents FROM sale_lines WHERE sale_id = ? ORDER BY position')
      .all(sale.id);
    expect(lines).toEqual([
      { product_id: first!.id, custom_label: 'Article remis en état', unit_ttc_cents: 1_234, manual_price: 1, line_discount_input_cents: null, line_discount_cents: 0 },
      expect.objectContaining({ product_id: second!.id, custom_label: null, manual_price: 0, line_discount_input_cents: 100, line_discount_cents: 100 }),
    ]);
    const [adjustment] = JSON.parse(sale.adjustments) as { kind: string; percent: number; base_ttc_cents: number; amount_cents: number }[];
    expect(adjustment).toMatchObject({ kind: 'manual_discount', percent: 10 });
    expect(adjustment!.amount_cents).toBe(Math.round(adjustment!.base_ttc_cents / 10));
  } finally {
    db.close();
  }

  // The same editor in English.
  await page.getByTestId('new-sale').click();
  await page.getByTestId('account-open').click();
  await page.getByTestId('account-language').click();
  await page.getByRole('option', { name: 'English' }).click();
  await page.keyboard.press('Escape');
  await scanOntoTicket(page, [first!]);
  await lineOf(first!.name).getByTestId('edit-line').click();
  await editor.getByText('Unit price incl. VAT').waitFor();
  await page.getByTestId('line-discount-value').fill('150');
  await page.getByTestId('line-discount-refusal').filter({ hasText: 'A discount cannot exceed 100% of the line.' }).waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}line-editor-en.png` });
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

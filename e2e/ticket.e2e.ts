import { mkdirSync } from 'node:fs';
import { expect, test } from 'vitest';
import { leaveFields, scan, scannableArticles } from './support/till-page.ts';
import { adoptRegister, freshTill, signInAndPickShop, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('two articles scanned by key bursts make two lines; the ticket is held, outlives a reload and is resumed', async () => {
  const { page, pageErrors } = await freshTill(suite, '#/till');
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Comptoir');
  // No drawer is open yet: the till offers to open one, with the counted float.
  await page.getByTestId('closed-register-open').click();
  await page.getByTestId('open-session-float').fill('100');
  await page.getByTestId('open-session-confirm').click();
  await page.getByTestId('till-scan-field').waitFor();
  await page.screenshot({ path: `${artifacts}till-open-fr.png` });

  const [first, second] = await scannableArticles(page, suite.standin.url);
  expect(second).toBeDefined();

  // Keys land outside any field, where the scanner's bursts are read.
  await leaveFields(page);
  await scan(page, first!.barcode);
  await page.getByTestId('ticket-line').filter({ hasText: first!.name }).waitFor();
  await page.screenshot({ path: `${artifacts}till-line-fr.png` });
  await scan(page, second!.barcode);
  await page.getByTestId('ticket-line').filter({ hasText: second!.name }).waitFor();
  expect(await page.getByTestId('ticket-line').count()).toBe(2);
  await page.screenshot({ path: `${artifacts}till-ticket-fr.png` });

  // Typed slowly, the same code is no scan.
  for (const key of first!.barcode) {
    await page.keyboard.press(key);
    await page.clock.fastForward(150);
  }
  await page.keyboard.press('Enter');
  expect(await page.getByTestId('line-quantity').first().textContent()).toBe('1');

  // While the price check is open, a scan is the dialog's and the ticket stays as it was.
  await page.getByTestId('open-price-check').click();
  await page.getByTestId('price-check').waitFor();
  await page.getByTestId('price-check').getByRole('heading').first().click();
  await scan(page, second!.barcode);
  await page.getByTestId('price-check-article').filter({ hasText: second!.name }).waitFor();
  await page.keyboard.press('Escape');
  await page.getByTestId('price-check').waitFor({ state: 'detached' });
  expect(await page.getByTestId('line-quantity').allTextContents()).toEqual(['1', '1']);

  await page.getByTestId('hold-ticket').click();
  await page.getByTestId('ticket-empty').waitFor();
  const chip = page.getByTestId('held-chip');
  await chip.filter({ hasText: `${first!.name} +1` }).waitFor();

  await page.reload();
  await chip.filter({ hasText: `${first!.name} +1` }).waitFor();
  await chip.getByRole('button').first().click();
  await page.getByTestId('ticket-line').nth(1).waitFor();
  expect(await page.getByTestId('ticket-line').allTextContents()).toEqual([expect.stringContaining(first!.name), expect.stringContaining(second!.name)]);
  expect(await chip.count()).toBe(0);
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

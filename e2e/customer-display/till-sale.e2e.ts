import type { Page } from 'playwright-core';
import { create } from 'qrcode';
import { expect, test } from 'vitest';
import { scannableArticles, scanOntoTicket, tillWithOpenDrawer } from '../support/till-page.ts';
import { tillSuite } from '../support/till-suite.ts';

// The real till page and the real display page, side by side in one browser as a till in a
// plain browser opens its display: the display follows a sale on the browser channel, and the
// receipt the customer picks there reaches the till.
const suite = tillSuite();

async function displayBeside(till: Page): Promise<{ display: Page; displayErrors: Error[] }> {
  const display = await till.context().newPage();
  const displayErrors: Error[] = [];
  display.on('pageerror', (error) => displayErrors.push(error));
  await display.goto(new URL('customer-display.html', suite.tillUrl).href);
  return { display, displayErrors };
}

/** The dark cells of a text's QR code as the display draws them, to tell which link it holds. */
function darkCellsOf(text: string): string {
  const modules = create(text, { errorCorrectionLevel: 'M' }).modules;
  const cells: string[] = [];
  for (let row = 0; row < modules.size; row += 1) for (let col = 0; col < modules.size; col += 1) if (modules.get(row, col)) cells.push(`M${col} ${row}h1v1h-1z`);
  return cells.join('');
}

// The display keeps hyphenated words whole with non-breaking hyphens.
const drawnLabels = (display: Page) =>
  display.locator('.cd-line .cd-line__name').evaluateAll((names) => names.map((name) => name.textContent!.replaceAll('\u2011', '-')));

test('the display page follows a sale from its lines to the receipt choice, the customer’s pick reaches the till, and a new sale brings back the welcome', async () => {
  const { page, pageErrors } = await tillWithOpenDrawer(suite);
  const { display, displayErrors } = await displayBeside(page);
  await display.locator('[data-screen="idle"] .cd-idle__shop').waitFor();

  const [first, second] = await scannableArticles(page, suite.standin.url);
  await scanOntoTicket(page, [first!]);
  await display.locator('[data-screen="cart"] .cd-line[data-key="line-0"]').waitFor();
  expect(await drawnLabels(display)).toEqual([first!.name]);
  await scanOntoTicket(page, [second!]);
  await display.locator('.cd-line[data-key="line-1"][data-highlight]').waitFor();
  expect(await drawnLabels(display)).toEqual([first!.name, second!.name]);
  const tillTotal = (await page.getByTestId('ticket-total').textContent())!;
  const displayTotal = (await display.locator('.cd-figure__amount').textContent())!;
  expect(tillTotal.replace(/\s/g, '')).toContain(displayTotal.replace(/\s/g, ''));

  await page.getByTestId('pay').click();
  await page.getByTestId('tender-card').click();
  await display.locator('[data-screen="payment"] .cd-total-row[data-method="card"]').waitFor();

  await page.getByTestId('record-sale').click();
  await page.getByTestId('receipt-delivery').waitFor();
  await display.locator('[data-screen="choice"]').waitFor();
  expect(await display.locator('.cd-choice__button').evaluateAll((buttons) => buttons.map((b) => b.getAttribute('data-mode')))).toEqual(
    expect.arrayContaining(['print', 'qr', 'none']),
  );
  expect(await page.getByTestId('receipt-mode-qr').getAttribute('aria-checked')).toBe('false');

  // The customer wants the QR code: the till's panel switches to it, and its link comes back to the display.
  await display.click('.cd-choice__button[data-mode="qr"]');
  await page.locator('[data-testid="receipt-mode-qr"][aria-checked="true"]').waitFor();
  const qr = page.getByTestId('receipt-qr');
  await qr.waitFor();
  await display.locator('[data-screen="qr"]').waitFor();
  expect(await display.locator('[data-screen="qr"] .cd-qr path').getAttribute('d')).toBe(darkCellsOf((await qr.getAttribute('data-url'))!));

  // The customer has scanned the code; the next one comes: the thanks stay 20 s, then the welcome.
  await display.click('[data-screen="qr"] .cd-button');
  await display.locator('[data-screen="thanks"]').waitFor();
  await page.getByTestId('new-sale').click();
  await page.getByTestId('till-scan-field').waitFor();
  await page.clock.runFor(19_000);
  expect(await display.locator('[data-screen="thanks"]').count()).toBe(1);
  await page.clock.runFor(1_500);
  await display.locator('[data-screen="idle"] .cd-idle__shop').waitFor();
  expect(pageErrors).toEqual([]);
  expect(displayErrors).toEqual([]);
});

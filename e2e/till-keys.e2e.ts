import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { leaveFields, scan, scannableArticles, scanOntoTicket, tillWithOpenDrawer } from './support/till-page.ts';
import { tillSuite } from './support/till-suite.ts';

const suite = tillSuite();

/** A key pressed outside any field, then the page's clock past the scanner's gap, so a lone key counts. */
async function key(page: Page, name: string) {
  await page.keyboard.press(name);
  await page.clock.runFor(150);
}

test('a ticket rung up by keys alone: held and resumed, a discount opened, the clearing asked, the price check, the catalogue search and grid, then paid by tender number and Enter; a scan during the payment takes no tender', async () => {
  const { page, pageErrors } = await tillWithOpenDrawer(suite);
  const [first, second] = await scannableArticles(page, suite.standin.url);
  await scanOntoTicket(page, [first!]);

  // H holds the ticket; the chip brings it back.
  await key(page, 'h');
  await page.getByTestId('held-chip').waitFor();
  await page.getByTestId('ticket-empty').waitFor();
  await page.getByTestId('held-chip').getByRole('button').first().click();
  await page.getByTestId('ticket-line').filter({ hasText: first!.name }).waitFor();

  // R opens the discount entry (Escape in it closes it); V asks before clearing the ticket.
  await leaveFields(page);
  await key(page, 'r');
  await page.getByTestId('ticket-discount-panel').waitFor();
  await key(page, 'Escape');
  await page.getByTestId('ticket-discount-panel').waitFor({ state: 'detached' });
  await leaveFields(page);
  await key(page, 'v');
  await page.getByTestId('confirm-clear').waitFor();
  await key(page, 'Escape');
  await page.getByTestId('confirm-clear').waitFor({ state: 'detached' });
  expect(await page.getByTestId('ticket-line').count()).toBe(1);

  // I opens the price check; Escape closes it.
  await leaveFields(page);
  await key(page, 'i');
  await page.getByTestId('price-check').waitFor();
  await key(page, 'Escape');
  await page.getByTestId('price-check').waitFor({ state: 'detached' });

  // / goes to the catalogue search; Escape from outside the field clears it.
  await key(page, '/');
  const search = page.getByTestId('catalogue-panel-search');
  expect(await search.evaluate((field) => field === document.activeElement)).toBe(true);
  await search.pressSequentially(second!.name.slice(0, 4));
  await leaveFields(page);
  await key(page, 'Escape');
  expect(await search.inputValue()).toBe('');

  // Arrows enter the grid and move along it; Enter presses the tile.
  await key(page, 'ArrowRight');
  await key(page, 'ArrowRight');
  const tiles = page.getByTestId('catalogue-tile');
  expect(await tiles.nth(1).evaluate((tile) => tile === document.activeElement)).toBe(true);
  const picked = (await tiles.nth(1).locator('.tv-text').first().textContent())!;
  await page.keyboard.press('Enter');
  await page.getByTestId('ticket-line').filter({ hasText: picked }).waitFor();

  // E takes the payment; a scan there is no tender choice; 2 picks the second tender; Enter records.
  await leaveFields(page);
  await key(page, 'e');
  await page.getByTestId('payment-panel').waitFor();
  await scan(page, first!.barcode);
  await page.clock.runFor(150);
  expect(await page.locator('[data-testid^="payment-line-"]').count()).toBe(0);
  await key(page, '2');
  await page.getByTestId('payment-line-card').waitFor();
  await leaveFields(page);
  await key(page, 'Enter');
  await page.getByTestId('sale-success').waitFor();
  // Escape starts the next sale.
  await leaveFields(page);
  await key(page, 'Escape');
  await page.getByTestId('sale-success').waitFor({ state: 'detached' });
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

import { mkdirSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { expect, test } from 'vitest';
import { sellFirstArticleByCard, tillWithOpenDrawer } from './support/till-page.ts';
import { chooseLanguage, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('a sale and a cash contribution are found in the journal by their kind, and the export holds what the filters keep', async () => {
  const { page, pageErrors } = await tillWithOpenDrawer(suite);
  await page.setViewportSize({ width: 1024, height: 768 });
  await sellFirstArticleByCard(page, suite.standin.url);
  await page.getByTestId('new-sale').click();

  await page.getByTestId('rail-mouvements').click();
  await page.getByTestId('cash-record-in').click();
  await page.getByTestId('cash-movement-category').click();
  await page.getByTestId('cash-category-bank').click();
  await page.getByTestId('cash-movement-amount').fill('20');
  await page.getByTestId('cash-movement-save').click();
  await page.getByTestId('cash-movement-form').waitFor({ state: 'detached' });

  await page.getByTestId('rail-journal').click();
  const rows = page.getByTestId('journal-row');
  await rows.filter({ hasText: 'Apport en espèces' }).waitFor();
  await rows.filter({ hasText: 'Vente' }).waitFor();
  await page.getByTestId('journal-chain-ok').waitFor();

  // Cash movements only: the contribution stays, the sale and the opening go.
  await page.getByTestId('journal-kinds').click();
  await page.getByTestId('journal-kinds-cash_movement').check();
  await page.keyboard.press('Escape');
  await page.getByTestId('journal-count').filter({ hasText: '1 écriture' }).waitFor();
  expect(await rows.count()).toBe(1);
  expect(await rows.first().textContent()).toContain('Apport en espèces');
  expect(await page.evaluate(() => location.hash)).toContain('kind=cash_movement');

  // Adding sales brings the sale back; the export holds both and nothing else.
  await page.getByTestId('journal-kinds').click();
  await page.getByTestId('journal-kinds-sale').check();
  await page.keyboard.press('Escape');
  await page.getByTestId('journal-count').filter({ hasText: '2 écritures' }).waitFor();
  await page.waitForTimeout(400);
  await page.screenshot({ path: `${artifacts}journal-fr.png` });
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByTestId('journal-export').click()]);
  expect(download.suggestedFilename()).toBe('journal.csv');
  const lines = (await readFile((await download.path())!)).toString('utf8').replace(/^\uFEFF/, '').trimEnd().split('\r\n');
  expect(lines.slice(1).map((line) => line.split(';')[3]).sort()).toEqual(['cash_in', 'sale']);

  // The counter channel keeps the sale and drops the movement.
  await page.getByTestId('journal-channel-counter').click();
  await page.getByTestId('journal-count').filter({ hasText: '1 écriture' }).waitFor();
  expect(await rows.first().textContent()).toContain('Vente');

  // Opening the sale opens its drawer beside the list: the address names the sale and its drawer's opening is tagged.
  await page.getByTestId('journal-reset').click();
  await page.getByTestId('journal-count').filter({ hasText: '3 écritures' }).waitFor();
  await rows.filter({ hasText: 'Vente' }).click();
  const saleLink = await page.evaluate(() => location.hash);
  expect(saleLink).toMatch(/^#\/journal\/sale\/[0-9a-f-]{36}/);
  const drawer = page.getByTestId('sale-drawer');
  await drawer.getByTestId('sale-drawer-payment').filter({ hasText: 'Carte' }).waitFor();
  expect(await drawer.getByRole('heading').textContent()).toMatch(/^Vente de \+/);
  await drawer.getByTestId('sale-drawer-related').filter({ hasText: 'Ouverture de caisse' }).waitFor();
  await rows.filter({ hasText: 'Ouverture de caisse' }).getByTestId('journal-related-tag').filter({ hasText: 'Ouverture de caisse' }).waitFor();
  // The note is saved trimmed, and shown once saved.
  await drawer.getByTestId('sale-note-edit').click();
  await drawer.getByTestId('sale-note-input').fill('  Emballage cadeau  ');
  await drawer.getByTestId('sale-note-save').click();
  await drawer.getByTestId('sale-note-text').filter({ hasText: /^Emballage cadeau$/ }).waitFor();
  await page.waitForTimeout(400);
  await page.screenshot({ path: `${artifacts}journal-sale-drawer-fr.png` });
  await page.keyboard.press('Escape');
  await drawer.waitFor({ state: 'detached' });
  expect(await page.evaluate(() => location.hash)).toMatch(/^#\/journal(\?|$)/);

  // A copied link on a period without the sale widens the period, once, to reach its day, and opens the drawer.
  await page.getByTestId('period-button').click();
  await page.getByTestId('period-panel').getByRole('button', { name: 'Hier' }).click();
  await page.getByTestId('journal-count').filter({ hasText: /^0 / }).waitFor();
  await page.evaluate((link) => (location.hash = link.split('?')[0]!), saleLink);
  await drawer.waitFor();
  await page.getByTestId('journal-count').filter({ hasText: '3 écritures' }).waitFor();
  await page.keyboard.press('Escape');
  await drawer.waitFor({ state: 'detached' });

  // Any other entry opens the entry drawer.
  await rows.filter({ hasText: 'Apport en espèces' }).click();
  expect(await page.evaluate(() => location.hash)).toMatch(/^#\/journal\/entry\/[0-9a-f-]{36}/);
  // A cash movement's drawer is the movement's own record, its documents included.
  await page.getByTestId('entry-drawer').getByTestId('cash-detail-attach').waitFor();
  await page.waitForTimeout(400);
  await page.screenshot({ path: `${artifacts}journal-entry-drawer-fr.png` });
  await page.keyboard.press('Escape');
  await page.getByTestId('entry-drawer').waitFor({ state: 'detached' });

  // A sale this shop does not hold is said to be another shop's, and no drawer opens.
  await page.evaluate(() => (location.hash = '#/journal/sale/00000000-0000-4000-8000-000000000000'));
  await page.getByTestId('journal-other-shop').filter({ hasText: 'Ce ticket a été encaissé dans une autre boutique.' }).waitFor();
  expect(await drawer.count()).toBe(0);

  await chooseLanguage(page, 'English');
  await page.getByTestId('journal-channel-all').click();
  await rows.filter({ hasText: 'Cash in' }).waitFor();
  await page.waitForTimeout(400);
  await page.screenshot({ path: `${artifacts}journal-en.png` });
  await page.evaluate((link) => (location.hash = link.split('?')[0]!), saleLink);
  await drawer.getByTestId('sale-drawer-payment').filter({ hasText: 'Card' }).waitFor();
  await page.waitForTimeout(400);
  await page.screenshot({ path: `${artifacts}journal-sale-drawer-en.png` });
  expect(pageErrors).toEqual([]);
});

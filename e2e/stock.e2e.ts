import { mkdirSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { expect, test } from 'vitest';
import { adoptRegister, freshTill, signInAndPickShop, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('the journal lists the starting stock; a movement takes a document by its content and is reversed once; an exit is checked against the shelf and recorded', async () => {
  const { page, pageErrors } = await freshTill(suite, '#/stock-exits');
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Comptoir');
  const rows = page.getByTestId('journal-row');
  await rows.first().waitFor();
  expect(await rows.count()).toBeGreaterThan(10);
  await page.screenshot({ path: `${artifacts}stock-journal-fr.png` });

  // The search is typed, then applied once the typing settles. The article searched for is one
  // whose name no other name contains, so that exactly its row answers. The starting stock rows
  // share one instant, so their order changes from run to run: the article taken out at the end
  // is kept out of the choice, its shelf must still hold its starting stock then.
  const exitArticle = 'Sonnette';
  const names = await rows.evaluateAll((found) => found.map((row) => row.querySelectorAll('[role="cell"]')[1]!.textContent!));
  const fold = (text: string) => text.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();
  const index = names.findIndex(
    (candidate) => candidate !== exitArticle && names.every((other) => other === candidate || !fold(other).includes(fold(candidate))),
  );
  const row = rows.nth(index);
  const name = names[index]!;
  const started = Number(await row.locator('[role="cell"]').nth(3).textContent());
  await page.getByTestId('journal-search').fill(name);
  await page.clock.fastForward(300);
  await page.waitForFunction((expected) => [...document.querySelectorAll('[data-testid="journal-row"] [role="cell"]:nth-child(2)')].every((cell) => cell.textContent === expected), name);
  expect(await rows.count()).toBe(1);

  await rows.first().click();
  const drawer = page.getByTestId('movement-drawer');
  await drawer.waitFor();
  expect(page.url()).toMatch(/#\/stock-exits\/movement\/[0-9a-f-]+$/);

  // A web page renamed .pdf is refused by the service; a real PDF is kept.
  await page.getByTestId('movement-document-input').setInputFiles({ name: 'constat.pdf', mimeType: 'application/pdf', buffer: Buffer.from('<html>not a pdf</html>') });
  await page.getByTestId('movement-error').filter({ hasText: 'PDF, JPEG ou PNG' }).waitFor();
  await page.getByTestId('movement-document-input').setInputFiles({ name: 'constat.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4\n%%EOF\n') });
  await drawer.getByRole('button', { name: 'constat.pdf' }).waitFor();

  await page.getByTestId('movement-reverse-comment').fill('Saisie en double');
  await page.getByTestId('movement-reverse').click();
  await drawer.getByText('Annulé', { exact: true }).waitFor();
  expect(await page.getByTestId('movement-reverse').count()).toBe(0);
  await page.waitForTimeout(400);
  await page.screenshot({ path: `${artifacts}stock-movement-fr.png` });

  // Closing goes back to the journal, where the reversal now stands first.
  await page.keyboard.press('Escape');
  await page.getByTestId('journal-search').fill('');
  await page.clock.fastForward(300);
  await page.getByTestId('journal-row').filter({ hasText: 'Annulé' }).waitFor();
  // The reversal's own row says what it cancels and why.
  await page.getByTestId('journal-row').filter({ hasText: 'Annulation : ' }).filter({ hasText: 'Saisie en double' }).waitFor();
  expect(page.url()).toMatch(/#\/stock-exits$/);

  // Soft-disabled: the press still reaches the screen, which says what is missing.
  await page.getByTestId('journal-export').click({ force: true });
  await page.getByText('Choisissez les deux dates de la période à exporter.').waitFor();

  // The month so far: the starting stock entered, the reversal took one article's back out.
  await page.getByTestId('view-summary').click();
  await page.getByTestId('summary-table').filter({ hasText: 'Correction manuelle' }).waitFor();
  expect(page.url()).toMatch(/#\/stock-exits\/summary$/);
  expect(await page.getByTestId('summary-out').textContent()).toContain(`${started} unités`);
  await page.getByTestId('view-journal').click();

  await page.getByTestId('journal-new-out').click();
  await page.getByTestId('stock-adjust').waitFor();
  expect(page.url()).toMatch(/#\/stock-exits\/new\/out$/);
  await page.getByTestId('stock-adjust-article').click();
  await page.getByRole('option', { name: exitArticle, exact: true }).click();
  await page.getByText('En stock : 30').waitFor();
  await page.getByTestId('group-loss').click();
  await page.getByTestId('reason-damage').click();

  // More than the shelf holds cannot be saved; the form says how many are left.
  await page.getByTestId('stock-adjust-quantity').fill('31');
  await page.getByText('Il ne reste que 30 en stock').waitFor();
  await page.waitForTimeout(400);
  await page.screenshot({ path: `${artifacts}stock-adjust-fr.png` });
  await page.getByTestId('stock-adjust-save').click({ force: true });
  await page.getByTestId('stock-adjust-quantity').fill('2');
  await page.getByText('Stock après : 28').waitFor();
  await page.getByTestId('stock-adjust-comment').fill('Tombée du présentoir');
  // A second press while the first is on its way records nothing more.
  await page.getByTestId('stock-adjust-save').dblclick();
  await page.getByText('Mouvement enregistré.').waitFor();
  // The form starts again, and the journal shows the exit first, waiting for its document.
  await page.getByText('Stock après : 28').waitFor({ state: 'detached' });
  await page.keyboard.press('Escape');
  const exit = page.getByTestId('journal-row').first();
  await exit.filter({ hasText: exitArticle }).filter({ hasText: 'Casse / détérioration' }).filter({ hasText: 'Justificatif attendu' }).waitFor();
  expect(await exit.locator('[role="cell"]').nth(3).textContent()).toBe('-2');
  expect(await exit.locator('[role="cell"]').nth(4).textContent()).toBe('28');
  // The table draws only the rows in view: the article's two rows are searched for.
  await page.getByTestId('journal-search').fill(exitArticle);
  await page.clock.fastForward(300);
  await expect.poll(() => page.getByTestId('journal-row').count()).toBe(2);
  expect(await page.getByTestId('journal-row').filter({ hasText: exitArticle }).count()).toBe(2);

  // The period's file: a byte-order mark, the shop's separator, and the exit just recorded.
  // The whole history has no file; today, the shop's day, has one.
  await page.getByTestId('period-button').click();
  await page.getByTestId('period-panel').getByRole('button', { name: 'Aujourd’hui' }).click();
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByTestId('journal-export').click()]);
  expect(download.suggestedFilename()).toBe('mouvements-stock.csv');
  const text = (await readFile((await download.path())!)).toString('utf8');
  expect(text.charCodeAt(0)).toBe(0xfeff);
  expect(text).toMatch(/;Sonnette;;out;damage;manual;-2;28;0,00;Tombée du présentoir;Camille Démo\r\n/);
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

test('the journal and the adjustment form read in English', async () => {
  const { page, pageErrors } = await freshTill(suite, '#/stock-exits/new/in');
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Atelier');
  await page.getByTestId('stock-adjust').waitFor();
  await page.keyboard.press('Escape');
  await page.getByTestId('account-open').click();
  await page.getByTestId('account-language').click();
  await page.getByRole('option', { name: 'English' }).click();
  await page.keyboard.press('Escape');
  await page.getByTestId('journal-new-in').click();
  const drawer = page.getByTestId('stock-adjust');
  await drawer.waitFor();
  await drawer.getByText('Purchase receipt').waitFor();
  await page.waitForTimeout(400);
  await page.screenshot({ path: `${artifacts}stock-adjust-en.png` });
  await page.keyboard.press('Escape');
  await drawer.waitFor({ state: 'detached' });
  await page.getByTestId('journal-row').first().waitFor();
  await page.getByText('Stock after', { exact: true }).waitFor();
  await page.screenshot({ path: `${artifacts}stock-journal-en.png` });
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

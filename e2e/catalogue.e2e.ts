import { expect, test } from 'vitest';
import { adoptRegister, freshTill, signInAndPickShop, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();

test('a size stocked through the adjustment form counts in the catalogue list, which forgives a misspelt name with its notice and finds a size by the short form of its code', async () => {
  const { page, pageErrors } = await freshTill(suite, '#/catalog/new');
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Atelier');
  await page.getByTestId('product-editor').waitFor();
  await page.getByTestId('product-name').fill('Sacoche de cadre étanche');
  await page.getByTestId('product-price').fill('34,90');
  await page.getByTestId('product-vat-rate').fill('20');
  // The picker opens on the shop's most used classifications; a branch opens, a leaf is chosen.
  await page.getByTestId('product-classification').click();
  const picker = page.getByTestId('classification-picker');
  await picker.waitFor();
  while (await picker.isVisible()) await picker.getByRole('option').first().click();
  await page.getByTestId('product-stock').getByRole('radio', { name: 'Avec déclinaisons' }).click();
  await page.getByTestId('variant-add').click();
  await page.getByTestId('variant-label-0').fill('Taille S');
  await page.getByTestId('variant-stock-0').fill('2');
  await page.getByTestId('variant-stock-1').fill('1');
  await page.getByTestId('variant-barcode-0').fill('4006381333931');
  await page.getByTestId('variant-label-1').fill('Taille M');
  await page.getByTestId('variant-barcode-1').fill('0012345678905');
  await page.getByTestId('product-save').click();
  await page.waitForURL(/#\/catalog\/product\/[^/]+$/);

  // Three more of the small size come in from the article's page, found by scanning its code.
  await page.getByTestId('product-adjust-stock').click();
  const adjust = page.getByTestId('stock-adjust');
  await adjust.waitFor();
  await page.getByTestId('stock-adjust-scan').fill('4006381333931');
  await page.getByTestId('stock-adjust-scan').press('Enter');
  await adjust.getByText('Taille S').first().waitFor();
  await page.getByTestId('reason-purchase_receipt').click();
  await page.getByTestId('stock-adjust-quantity').fill('3');
  await page.getByText('Stock après : 5').waitFor();
  await page.getByTestId('stock-adjust-save').click();
  await page.getByText('Mouvement enregistré.').waitFor();
  await page.keyboard.press('Escape');

  // The catalogue forgives the swapped letters, and shows both sizes counted.
  await page.getByTestId('rail-catalogue').click();
  await page.getByTestId('catalogue-list').waitFor();
  const search = page.getByTestId('catalogue-search');
  await search.fill('sacoche étacnhe');
  await page.clock.fastForward(300);
  await page.getByTestId('catalogue-fuzzy-notice').waitFor();
  const row = page.getByTestId('catalogue-row').filter({ hasText: 'Sacoche de cadre étanche' });
  await row.filter({ hasText: '2 déclinaisons' }).waitFor();
  expect(await row.locator('[role="cell"]').nth(4).textContent()).toBe('6');
  expect(await page.getByTestId('catalogue-row').count()).toBe(1);

  // The short form of the medium size's code finds it too, exactly.
  await search.fill('012345678905');
  await page.clock.fastForward(300);
  await page.getByTestId('catalogue-fuzzy-notice').waitFor({ state: 'detached' });
  expect(await page.getByTestId('catalogue-row').allTextContents()).toEqual([expect.stringContaining('Sacoche de cadre étanche')]);

  // The row opens the article in the editor.
  await page.getByTestId('catalogue-row').click();
  await page.getByTestId('product-editor').getByRole('heading', { name: 'Sacoche de cadre étanche' }).waitFor();
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

test('the article list keeps a hidden and a resized column and a saved view across a reload', async () => {
  const { page, pageErrors } = await freshTill(suite, '#/catalog');
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Comptoir');
  await page.getByTestId('catalogue-row').first().waitFor();
  const header = (name: string) => page.locator('[role="columnheader"]', { hasText: name });
  const stored = () => page.waitForResponse((answer) => answer.url().includes('/list-prefs/products') && answer.request().method() === 'PUT' && answer.ok());

  // The shelf column goes from its header menu; the stock column is dragged 50 pixels wider.
  await page.getByTestId('column-menu-button-category').click();
  await Promise.all([stored(), page.getByTestId('column-hide').click()]);
  expect(await header('Rayon').count()).toBe(0);
  const before = (await header('Stock').boundingBox())!.width;
  const handle = (await page.getByTestId('resize-stock').boundingBox())!;
  await page.mouse.move(handle.x + handle.width / 2, handle.y + handle.height / 2);
  await page.mouse.down();
  await page.mouse.move(handle.x + handle.width / 2 + 50, handle.y + handle.height / 2, { steps: 5 });
  await Promise.all([stored(), page.mouse.up()]);

  // A search away from the system view is saved as a view of its own, which the address names.
  await page.getByTestId('catalogue-search').fill('Antivol');
  await page.clock.fastForward(300);
  await page.getByTestId('view-dirty').waitFor();
  await page.getByTestId('view-save-as').click();
  await page.getByTestId('view-name').fill('Antivols');
  await page.getByTestId('view-name-confirm').click();
  const tab = page.getByRole('tab', { name: 'Antivols' });
  await tab.and(page.locator('[aria-selected="true"]')).waitFor();
  expect(page.url()).toMatch(/[?&]view=/);

  await page.reload();
  await tab.and(page.locator('[aria-selected="true"]')).waitFor();
  await expect.poll(() => page.getByTestId('catalogue-search').inputValue()).toBe('Antivol');
  await page.getByTestId('catalogue-row').first().waitFor();
  expect(await page.getByTestId('view-dirty').count()).toBe(0);
  expect(await header('Rayon').count()).toBe(0);
  expect(Math.round((await header('Stock').boundingBox())!.width - before)).toBe(50);

  // Both lists at 1024 x 768 in French and English, for looking at by eye.
  const shot = (name: string) => page.screenshot({ path: new URL(`.artifacts/${name}.png`, import.meta.url).pathname });
  await page.setViewportSize({ width: 1024, height: 768 });
  await page.getByTestId('view-menu-button').click();
  await shot('catalogue-list-fr');
  await page.keyboard.press('Escape');
  await page.getByTestId('rail-sorties').click();
  await page.getByTestId('journal-row').first().waitFor();
  await shot('stock-journal-1024-fr');
  await page.getByTestId('account-open').click();
  await page.getByTestId('account-language').click();
  await page.getByRole('option', { name: 'English' }).click();
  await page.keyboard.press('Escape');
  await page.getByText('Quantity', { exact: true }).waitFor();
  await page.getByTestId('period-button').click();
  await shot('stock-journal-1024-en');
  await page.keyboard.press('Escape');
  await page.getByTestId('rail-catalogue').click();
  await page.getByTestId('catalogue-row').first().waitFor();
  await page.getByTestId('catalogue-search').fill('Selle');
  await page.clock.fastForward(300);
  await page.getByTestId('view-save-as').click();
  await shot('catalogue-list-en');
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

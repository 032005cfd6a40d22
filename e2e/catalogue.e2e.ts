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
  expect(await row.locator('td').nth(3).textContent()).toBe('6');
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

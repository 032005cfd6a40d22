import { mkdirSync } from 'node:fs';
import { expect, test } from 'vitest';
import { adoptRegister, freshTill, tillSuite } from './support/till-suite.ts';
import { DEMO_EMAIL } from './support/standin-process.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('the demo’s two marked bikes with complete owners are declared from the closures screen; the one with gaps stays to declare', async () => {
  const { page, pageErrors } = await freshTill(suite, '#/journal');
  await page.setViewportSize({ width: 1024, height: 768 });
  // The demo sold its marked bikes in its Annecy shop.
  await page.getByTestId('sign-in-email').fill(DEMO_EMAIL);
  await page.getByTestId('sign-in-password').fill(suite.standin.password);
  await page.getByTestId('sign-in-submit').click();
  await page.locator('[data-screen="establishment-picker"]').waitFor();
  await page.getByTestId('pick-establishment').filter({ hasText: /Annecy/ }).click();
  await adoptRegister(page, 'Comptoir Annecy');

  await page.evaluate(() => {
    location.hash = '#/closures';
  });
  await page.getByTestId('closures-markings').click();
  const dialog = page.getByTestId('markings-dialog');
  await dialog.getByTestId('markings-to-declare').waitFor();
  expect(await dialog.getByTestId('markings-to-declare-row').count()).toBe(3);
  await dialog.getByText('Fiche incomplète : nom, adresse').waitFor();
  const declare = dialog.getByTestId('markings-declare');
  await expect.poll(() => declare.textContent()).toBe('Marquer comme déclarés (2)');
  await page.waitForTimeout(400);
  await page.screenshot({ path: `${artifacts}markings-demo-fr.png` });

  await declare.click();
  await page.getByTestId('markings-note').fill('Dépôt de décembre');
  await page.getByTestId('markings-declare-confirm').click();
  await page.getByTestId('markings-declared-toast').filter({ hasText: '2 marquages notés comme déclarés.' }).waitFor();
  await expect.poll(() => dialog.getByTestId('markings-to-declare-row').count()).toBe(1);
  expect(await dialog.getByTestId('markings-tick').isChecked()).toBe(false);

  await dialog.getByTestId('markings-tab-declared').click();
  await dialog.getByTestId('markings-declared').waitFor();
  expect(await dialog.getByTestId('markings-declared-row').count()).toBe(2);
  await dialog.getByText('Dépôt de décembre').first().waitFor();

  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  expect(await page.evaluate(() => location.hash)).toBe('#/closures');
  expect(pageErrors).toEqual([]);
});

import { mkdirSync } from 'node:fs';
import { expect, test } from 'vitest';
import { openDrawer } from './support/till-page.ts';
import { chooseLanguage, tillInFrenchAtCounter, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('the customer list opens a sheet, whose sale action puts the customer on the till ticket; its edit opens the form', async () => {
  const { page, pageErrors } = await tillInFrenchAtCounter(suite, '#/till');
  await openDrawer(page);

  for (const [language, name] of [['fr', 'Français'], ['en', 'English']] as const) {
    await chooseLanguage(page, name);
    await page.getByTestId('rail-clients').click();
    await page.getByTestId('customers-list').waitFor();
    await page.getByTestId('customer-row').first().waitFor();
    await page.waitForTimeout(400);
    await page.screenshot({ path: `${artifacts}customers-list-${language}.png` });

    await page.getByTestId('customer-row').filter({ hasText: 'Rhône Express' }).click();
    await page.getByTestId('customer-sheet').waitFor();
    await page.getByTestId('customer-figures').waitFor();
    await page.waitForTimeout(400);
    await page.screenshot({ path: `${artifacts}customers-sheet-${language}.png` });
    expect(await page.getByTestId('customer-anonymize').count()).toBe(1);
  }

  await page.getByTestId('customer-edit').click();
  await page.getByTestId('customer-form').waitFor();
  await page.keyboard.press('Escape');
  await page.getByTestId('customer-form').waitFor({ state: 'detached' });

  await page.getByTestId('customer-sell').click();
  await page.getByTestId('ticket-customer').getByText('Livraisons Rhône Express').waitFor();
  expect(pageErrors).toEqual([]);
});

import { expect, test } from 'vitest';
import { adoptRegister, freshTill, signInAndPickShop, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();

test('the owner adds a trade to the shop: the draft survives a trip to another section, the save reaches the service', async () => {
  const { page, pageErrors } = await freshTill(suite, '#/settings/establishment');
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Comptoir');
  await page.getByTestId('settings-page-establishment').waitFor();
  const ticked = (trade: string) => page.getByTestId(`trade-${trade}`).isChecked();
  await page.getByTestId('trade-bike').waitFor();
  expect([await ticked('bike'), await ticked('workshop'), await ticked('ski')]).toEqual([true, true, false]);

  await page.getByTestId('trade-ski').check();
  await page.getByTestId('settings-section-support').click();
  await page.getByTestId('settings-page-support').waitFor();
  await page.getByTestId('settings-section-establishment').click();
  await page.getByTestId('trades-save').waitFor();
  expect(await ticked('ski')).toBe(true);

  await page.getByTestId('trades-save').click();
  await page.getByText('Activités enregistrées.').waitFor();
  await page.reload();
  await page.getByTestId('trade-ski').waitFor();
  expect([await ticked('bike'), await ticked('workshop'), await ticked('ski')]).toEqual([true, true, true]);
  expect(await page.getByTestId('trades-save').isDisabled()).toBe(true);
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

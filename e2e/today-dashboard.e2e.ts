import { expect, test } from 'vitest';
import { adoptRegister, chooseLanguage, freshTill, signInAndPickShop, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const shot = (page: { screenshot(options: { path: string }): Promise<unknown> }, name: string) =>
  page.screenshot({ path: new URL(`.artifacts/${name}.png`, import.meta.url).pathname });

test('a saved view of the article list, pinned from its menu, shows on the home screen and opens the list on it, in French and English', async () => {
  const { page, pageErrors } = await freshTill(suite, '#/catalog');
  await page.setViewportSize({ width: 1024, height: 768 });
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Comptoir');
  await page.getByTestId('catalogue-row').first().waitFor();

  await page.getByTestId('catalogue-search').fill('Antivol');
  await page.clock.fastForward(300);
  await page.getByTestId('view-dirty').waitFor();
  await page.getByTestId('view-save-as').click();
  await page.getByTestId('view-name').fill('Antivols');
  await page.getByTestId('view-name-confirm').click();
  await page.getByRole('tab', { name: 'Antivols' }).and(page.locator('[aria-selected="true"]')).waitFor();

  await page.getByTestId('view-menu-button').click();
  await page.getByTestId('view-pin').click();
  await page.getByText("Vue épinglée sur Aujourd'hui.").waitFor();
  await page.getByTestId('view-menu-button').click();
  await page.getByTestId('view-pin').click();
  await page.getByText("Cette vue est déjà épinglée sur Aujourd'hui.").waitFor();

  await page.getByTestId('rail-accueil').click();
  const pinned = page.getByTestId('today-saved-view').filter({ hasText: 'Antivols' });
  await pinned.waitFor();
  // The shop's default figures stay before it.
  await page.getByTestId('today-metric-revenue').waitFor();
  // The toasts go before the picture.
  await page.clock.fastForward(10_000);
  await shot(page, 'today-dashboard-fr');

  await chooseLanguage(page, 'English');
  await page.getByText('Open the view').waitFor();
  await shot(page, 'today-dashboard-en');

  await pinned.getByTestId('today-saved-view-open').click();
  await page.getByRole('tab', { name: 'Antivols' }).and(page.locator('[aria-selected="true"]')).waitFor();
  await expect.poll(() => page.getByTestId('catalogue-search').inputValue()).toBe('Antivol');
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

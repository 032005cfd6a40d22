import { mkdirSync } from 'node:fs';
import { expect, test } from 'vitest';
import { adoptRegister, chooseLanguage, freshTill, signInAndPickShop, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('the owner signs the shop up outside the till, configures the location, pairs and tests a reader, makes it this till\'s, and reads the payouts', async () => {
  const { page, pageErrors } = await freshTill(suite, '#/settings/stripe');
  await page.setViewportSize({ width: 1024, height: 768 });
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Comptoir');
  await chooseLanguage(page, 'Français');
  await page.getByTestId('stripe-settings').waitFor();
  await page.getByTestId('stripe-steps').getByText('Mise en service : 0/3').waitFor();

  // The sign-up opens in a window of its own; finishing it there readies the account.
  const [signUp] = await Promise.all([page.context().waitForEvent('page'), page.getByTestId('stripe-onboarding').click()]);
  await signUp.getByText('Compte de paiement prêt').waitFor();
  await signUp.close();
  await page.getByTestId('settings-section-support').click();
  await page.getByTestId('settings-section-stripe').click();
  await page.getByTestId('stripe-step-account').filter({ hasText: 'Fait' }).waitFor();

  await page.getByTestId('stripe-location').click();
  await page.getByTestId('stripe-step-location').filter({ hasText: 'Fait' }).waitFor();

  // A wrong code is refused with its reason; the right one pairs through the save bar.
  await page.getByTestId('stripe-pair-code').fill('pas un code');
  await page.getByTestId('settings-save-bar-save').click();
  await page.getByText('Code d’appairage invalide').first().waitFor();
  await page.getByTestId('stripe-pair-code').fill('simulated-wpe-comptoir');
  await page.getByTestId('stripe-pair-label').fill('Lecteur comptoir');
  await page.getByTestId('settings-save-bar-save').click();
  await page.getByTestId('stripe-step-reader').filter({ hasText: 'Fait' }).waitFor();
  await page.getByTestId('settings-save-bar').waitFor({ state: 'detached' });

  const reader = page.getByTestId('stripe-readers').getByText('Lecteur comptoir');
  await reader.waitFor();
  await page.locator('[data-testid$="-test"]').first().click();
  const checks = page.locator('[data-testid$="-checks"]');
  await checks.getByText('Code affiché sur le lecteur').waitFor();
  // Chosen with the keys: the list opens below the field, at the foot of the page.
  await page.getByTestId('stripe-this-till-reader').click();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await page.getByTestId('stripe-this-till-reader').filter({ hasText: 'Lecteur comptoir' }).waitFor();
  await page.getByTestId('stripe-payouts').getByText('Aucun versement.').waitFor();
  await page.waitForTimeout(400);
  await page.screenshot({ path: `${artifacts}stripe-settings-fr.png`, fullPage: false });

  await chooseLanguage(page, 'English');
  await page.getByTestId('stripe-steps').getByText('Setup: 3/3').waitFor();
  await page.waitForTimeout(400);
  await page.screenshot({ path: `${artifacts}stripe-settings-en.png`, fullPage: false });

  expect(pageErrors).toEqual([]);
});

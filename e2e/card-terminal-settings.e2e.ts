import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import Database from 'better-sqlite3';
import { expect, test } from 'vitest';
import { chooseLanguage, tillInFrenchAtCounter, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('the owner signs the shop up outside the till, configures the location, pairs and tests a reader, makes it this till\'s, and reads the payouts', async () => {
  const { page, pageErrors } = await tillInFrenchAtCounter(suite, '#/settings/stripe');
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

  // A captured sale payment of today makes a payout; its invoice and commissions are saved under their names.
  const db = new Database(join(suite.standin.dataDir, 'standin.sqlite'));
  const at = new Date().toISOString();
  try {
    const { id: readerId, establishment_id: shop } = db.prepare("SELECT id, establishment_id FROM card_readers WHERE label = 'Lecteur comptoir'").get() as { id: string; establishment_id: string };
    const { id: till } = db.prepare("SELECT id FROM registers WHERE establishment_id = ? AND label = 'Comptoir'").get(shop) as { id: string };
    db.prepare(
      `INSERT INTO card_payments (id, establishment_id, register_id, reader_id, purpose, amount_cents, status, phase, outcome, polls_left, card_brand, card_last4, created_at, ended_at)
       VALUES ('pi_e2e', ?, ?, ?, 'sale', 4200, 'succeeded', 'done', 'succeed', 0, 'visa', '4242', ?, ?)`,
    ).run(shop, till, readerId, at, at);
  } finally {
    db.close();
  }
  const payout = `po_${at.slice(0, 10).replaceAll('-', '')}`;
  await page.getByTestId('settings-section-support').click();
  await page.getByTestId('settings-section-stripe').click();
  for (const [kind, name] of [['pdf', `commissions-${payout}.pdf`], ['csv', `commissions-${payout}.csv`]] as const) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.getByTestId(`stripe-payout-${payout}-${kind}`).click()]);
    expect(download.suggestedFilename()).toBe(name);
  }
  expect(pageErrors).toEqual([]);
});

import { mkdirSync } from 'node:fs';
import { expect, test } from 'vitest';
import { openDrawer } from './support/till-page.ts';
import { chooseLanguage, tillInFrenchAtCounter, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('a withdrawal is recorded with its document, then cancelled once; the drawer closes on what the movements left; the owner corrects one afterwards', async () => {
  const { page, pageErrors } = await tillInFrenchAtCounter(suite, '#/till');
  await openDrawer(page);

  await page.getByTestId('rail-mouvements').click();
  await page.getByTestId('cash-movements').waitFor();
  await page.getByTestId('cash-record-out').click();
  const form = page.getByTestId('cash-movement-form');
  await form.waitFor();

  // "Other" without a label is stopped here, before anything is sent.
  await page.getByTestId('cash-movement-category').click();
  await page.getByTestId('cash-category-other').click();
  await page.getByTestId('cash-movement-amount').fill('12,50');
  await page.getByTestId('cash-movement-save').click();
  await form.getByText('Saisissez un libellé pour la catégorie « Autre ».').waitFor();
  await page.getByTestId('cash-movement-label').fill('Timbres');
  await page.getByTestId('cash-movement-document').setInputFiles({ name: 'timbres.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4\n%%EOF\n') });
  await page.waitForTimeout(400);
  await page.screenshot({ path: `${artifacts}cash-movement-form-fr.png` });
  await page.getByTestId('cash-movement-save').click();
  await form.waitFor({ state: 'detached' });

  const rows = page.getByTestId('cash-movement-row');
  await rows.filter({ hasText: 'Timbres' }).filter({ hasText: '12,50' }).waitFor();
  await page.getByTestId('table-group').filter({ hasText: 'Session en cours' }).waitFor();
  await rows.filter({ hasText: 'Timbres' }).click();
  const detail = page.getByTestId('cash-movement-detail');
  await detail.getByText('timbres.pdf').waitFor();
  await page.waitForTimeout(400);
  await page.screenshot({ path: `${artifacts}cash-movement-detail-fr.png` });
  await page.keyboard.press('Escape');
  await detail.waitFor({ state: 'detached' });

  await rows.filter({ hasText: 'Timbres' }).getByTestId('cash-cancel').click();
  await page.getByTestId('cash-cancel-dialog').getByText('12,50').waitFor();
  await page.getByTestId('cash-cancel-confirm').click();
  await rows.filter({ hasText: 'Annulation : Timbres' }).waitFor();
  await rows.filter({ hasText: 'Annulé' }).waitFor();
  // Neither the cancelled movement nor its cancellation can be cancelled again.
  expect(await page.getByTestId('cash-cancel').count()).toBe(0);
  expect(await rows.count()).toBe(2);
  await page.screenshot({ path: `${artifacts}cash-movements-fr.png` });

  await chooseLanguage(page, 'English');
  await rows.filter({ hasText: 'Cancellation: Timbres' }).waitFor();
  await page.getByTestId('cash-record-bank_deposit').click();
  await page.getByTestId('cash-movement-form').waitFor();
  await page.waitForTimeout(400);
  await page.screenshot({ path: `${artifacts}cash-movement-form-en.png` });
  await page.keyboard.press('Escape');
  await page.getByTestId('cash-movement-form').waitFor({ state: 'detached' });
  await page.screenshot({ path: `${artifacts}cash-movements-en.png` });
  await chooseLanguage(page, 'Français');

  // A contribution of 20,00, then the drawer closes on 100,00 + 20,00 (the withdrawal and its
  // cancellation cancel out) without a variance.
  await page.getByTestId('cash-record-in').click();
  await page.getByTestId('cash-movement-category').click();
  await page.getByTestId('cash-category-bank').click();
  await page.getByTestId('cash-movement-amount').fill('20');
  await page.getByTestId('cash-movement-save').click();
  await rows.filter({ hasText: '+ 20,00' }).waitFor();
  await page.getByTestId('rail-caisse').click();
  await page.getByTestId('till-close-drawer').click();
  await page.getByTestId('close-session-counted').fill('120,00');
  await page.getByTestId('close-session-confirm').click();
  // A count on the expected cash closes without a result to qualify.
  await page.getByTestId('close-session').waitFor({ state: 'detached' });
  await page.getByTestId('top-bar-session').filter({ hasText: 'Caisse fermée' }).waitFor();
  expect(await page.getByTestId('session-sealed').count()).toBe(0);

  // Its session closed, the owner corrects the contribution: reviewed before and after, drawer unchanged.
  await page.getByTestId('rail-mouvements').click();
  const contribution = rows.filter({ hasText: '+ 20,00' });
  await contribution.click();
  await page.getByTestId('cash-detail-regularise').click();
  await page.getByTestId('cash-regularise-amount').fill('25,00');
  await page.getByTestId('cash-regularise-reason').fill('Erreur de saisie');
  await page.getByTestId('cash-regularise-confirm').click();
  await page.getByTestId('cash-regularise').getByText('Après : 25,00 €').waitFor();
  await page.waitForTimeout(400);
  await page.screenshot({ path: `${artifacts}cash-regularise-fr.png` });
  await page.getByTestId('cash-regularise-confirm').click();
  await page.getByTestId('cash-regularise').waitFor({ state: 'detached' });
  await page.getByTestId('cash-movement-detail').getByText('Régularisé · 25,00 €').waitFor();
  const contributionHash = await page.evaluate(() => location.hash);
  await page.keyboard.press('Escape');
  await page.getByTestId('cash-movement-detail').waitFor({ state: 'detached' });

  // The list shows the corrected amount, marked as such; a period without movements lists none,
  // and the till filter keeps this till's three.
  await rows.filter({ hasText: '+ 25,00' }).filter({ hasText: 'Régularisé' }).waitFor();
  await page.getByTestId('period-button').click();
  await page.getByTestId('period-panel').getByRole('button', { name: 'Hier' }).click();
  await page.getByText('Aucun mouvement pour l’instant.').waitFor();
  await page.getByTestId('period-button').click();
  await page.getByTestId('period-panel').getByRole('button', { name: 'Tout l’historique' }).click();
  await page.getByTestId('cash-filter-terminal').click();
  await page.getByRole('option', { name: 'Comptoir' }).click();
  await rows.filter({ hasText: '+ 25,00' }).waitFor();
  expect(await rows.count()).toBe(3);
  await page.waitForTimeout(400);
  await page.screenshot({ path: `${artifacts}cash-movements-filtered-fr.png` });

  // The corrected contribution opens in a panel over the cheques screen, named by its label.
  const movementId = contributionHash.split('/').filter(Boolean).at(-1)!.split('?')[0]!;
  await page.evaluate((id) => (location.hash = `#/cheques?s=cash_movement:${id}`), movementId);
  const panel = page.getByTestId('record-panel');
  await panel.getByText('Régularisé · 25,00 €').waitFor();
  await panel.getByText('Banque').first().waitFor();
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

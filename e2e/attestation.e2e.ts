import { expect, test } from 'vitest';
import { tillInFrenchAtCounter, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();

test('the owner is asked for the attestation, signs part 2 and downloads the signed document', { timeout: 120_000 }, async () => {
  const { page, pageErrors } = await tillInFrenchAtCounter(suite, '#/settings/attestation');

  await page.getByRole('status', { name: 'Attestation à signer' }).waitFor({ timeout: 20_000 });
  await page.getByTestId('attestation-banner').getByText('Signature requise').waitFor();
  await page.getByTestId('attestation-sign-open').click();
  const dialog = page.getByTestId('attestation-sign-dialog');
  await dialog.getByTestId('attestation-input-signer_name').fill('Claire Dupont');
  await dialog.getByTestId('attestation-input-signer_title').fill('Gérante');
  await dialog.getByTestId('attestation-input-signed_place').fill('Lyon');
  await dialog.getByTestId('attestation-input-acquired_on').fill('2026-01-10');
  await dialog.getByTestId('attestation-input-in_use_since').fill('2026-01-12');
  await dialog.getByTestId('attestation-certify').check();
  await dialog.getByTestId('attestation-sign').click();

  const banner = page.getByTestId('attestation-banner');
  await banner.getByText(/^Attestation signée le /).waitFor();
  await banner.getByText('Par Claire Dupont, Gérante · volets 1 et 2 réunis dans un seul document.').waitFor();
  const download = page.waitForEvent('download');
  await banner.getByTestId('attestation-download').click();
  expect((await download).suggestedFilename()).toMatch(/^attestation-\d{4}-\d{2}-\d{2}\.pdf$/);
  // Signed, nothing waits any more in the settings.
  await page.getByRole('status', { name: 'Attestation à signer' }).waitFor({ state: 'detached', timeout: 20_000 });
  expect(pageErrors).toEqual([]);
});

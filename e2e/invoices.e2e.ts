import { mkdirSync } from 'node:fs';
import { expect, test } from 'vitest';
import { chooseLanguage, tillInFrenchAtCounter, tillSuite } from './support/till-suite.ts';
import { saleAtTheWorkshop } from './support/workshop-sale.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('the invoices screen lists a corrected invoice’s chain; its panel shows the chain and the PDF and e-mails the document', { timeout: 120_000 }, async () => {
  const { page, pageErrors } = await tillInFrenchAtCounter(suite, '#/invoices');

  // A sale for a customer is invoiced, cancelled by a credit note and replaced.
  const { call, token, sale } = await saleAtTheWorkshop(suite, {
    article: { name: 'Casque', price_cents: 3500 },
    customer: { first_name: 'Léa', last_name: 'Guidon', email: 'lea@example.test' },
  });
  const { id: shopId } = await call<{ id: string }>('/establishments/me', token);
  const shop = `/establishments/${shopId}/invoices`;
  const invoice = await call<{ id: string; number: string }>(`${shop}/for-sale/${sale.id}`, token, { body: {} });
  await call(`${shop}/${invoice.id}/credit-note`, token, { body: {} });
  const replacement = await call<{ id: string; number: string }>(`${shop}/for-sale/${sale.id}/replacement`, token, { body: {} });

  // The screen, already open, reads the documents issued meanwhile once shown again.
  await page.reload();
  await page.getByTestId('invoices').waitFor();
  for (const number of [invoice.number, replacement.number]) await page.getByTestId('invoice-row').filter({ hasText: number }).waitFor({ timeout: 20_000 });
  await page.getByTestId('invoice-row').filter({ hasText: 'AV-' }).waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}invoices-fr.png` });

  await page.getByTestId('invoice-row').filter({ hasText: replacement.number }).click();
  const panel = page.getByTestId('invoice-panel');
  await panel.getByTestId('invoice-chain').waitFor();
  await panel.getByText(`Facture rectificative remplaçant la facture ${invoice.number}.`).waitFor();
  await panel.getByRole('region', { name: `Aperçu de ${replacement.number}` }).waitFor({ timeout: 20_000 });
  await page.waitForTimeout(500);
  await page.screenshot({ path: `${artifacts}invoice-panel-fr.png` });

  // The panel's e-mail action reviews the mail, then sends it to the snapshot's customer.
  await panel.getByTestId('invoice-email').click();
  const sheet = page.getByTestId('email-review-sheet');
  await sheet.getByTestId('email-sheet-send').click();
  await sheet.waitFor({ state: 'detached' });
  const sends = await call<{ recipient: string }[]>(`/invoices/${replacement.id}/email`, token);
  expect(sends.map((send) => send.recipient)).toEqual(['lea@example.test']);

  // The chain's first node opens the replaced invoice.
  await panel.getByTestId('invoice-chain-open-corrected').click();
  await page.getByTestId('invoice-panel').getByText(/^Facture annulée par l’avoir .*, remplacée par la facture/).waitFor();
  await page.screenshot({ path: `${artifacts}invoice-panel-replaced-fr.png` });

  // A mirrored invoice of the seeded rental orders opens read only, with its platform status and PDF.
  await page.keyboard.press('Escape');
  await page.getByTestId('invoices-source').waitFor();
  await page.getByTestId('invoice-row').filter({ hasText: 'PF-' }).first().click();
  const mirrored = page.getByTestId('platform-invoice-panel');
  await mirrored.getByText('Déposée').first().waitFor();
  await page.screenshot({ path: `${artifacts}platform-invoice-panel-fr.png` });
  const download = page.waitForEvent('download');
  await mirrored.getByTestId('platform-invoice-download').click();
  expect((await download).suggestedFilename()).toMatch(/^PF-.*\.pdf$/);

  await page.keyboard.press('Escape');
  await chooseLanguage(page, 'English');
  await page.getByTestId('invoice-row').first().waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}invoices-en.png` });
  await page.getByTestId('invoice-row').filter({ hasText: replacement.number }).click();
  await page.getByTestId('invoice-panel').getByText('Linked documents').waitFor();
  await page.waitForTimeout(500);
  await page.screenshot({ path: `${artifacts}invoice-panel-en.png` });
  expect(pageErrors).toEqual([]);
});

import { mkdirSync } from 'node:fs';
import { expect, test } from 'vitest';
import { readZip } from '../standin/src/testing/zip-reader.ts';
import { chooseLanguage, tillInFrenchAtCounter, tillSuite } from './support/till-suite.ts';
import { saleAtTheWorkshop } from './support/workshop-sale.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('the month’s invoices are exported from the invoices screen as one ZIP of their PDFs', { timeout: 120_000 }, async () => {
  const { page, pageErrors } = await tillInFrenchAtCounter(suite, '#/invoices');

  // A sale of the day, invoiced: its PDF is drawn within seconds.
  const { call, token, sale } = await saleAtTheWorkshop(suite, {
    article: { name: 'Sacoche', price_cents: 4200 },
    customer: { first_name: 'Noé', last_name: 'Rayon', email: 'noe@example.test' },
  });
  const { id: shopId } = await call<{ id: string }>('/establishments/me', token);
  const invoice = await call<{ number: string }>(`/establishments/${shopId}/invoices/for-sale/${sale.id}`, token, { body: {} });

  await page.reload();
  await page.getByTestId('invoice-row').filter({ hasText: invoice.number }).waitFor({ timeout: 20_000 });
  await page.getByTestId('document-export-open-invoices').click();
  const dialog = page.getByTestId('document-export');
  await dialog.getByTestId('document-export-scope').getByText(/pièces? ser/).waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}document-export-fr.png` });

  // The job is listed at once, then ready once the service has made its archive.
  await dialog.getByTestId('document-export-confirm').click();
  const job = dialog.getByTestId('document-export-job').first();
  await job.and(page.locator('[data-status="ready"]')).waitFor({ timeout: 30_000 });
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}document-export-ready-fr.png` });

  // Outside the desktop host the archive's address opens in a tab of its own, which downloads it:
  // the test reads the archive as that tab fetches it.
  const fetched = new Promise<{ url: string; body: Buffer }>((resolve) => {
    void page.context().route(/\/files\//, async (route) => {
      const response = await route.fetch();
      resolve({ url: route.request().url(), body: await response.body() });
      await route.fulfill({ response });
    });
  });
  await job.getByTestId('document-export-download').click();
  const archive = await fetched;
  const entries = readZip(archive.body);
  expect(entries.map((entry) => entry.name)).toContain(`${invoice.number}.pdf`);
  expect(entries.at(-1)!.name).toBe('recapitulatif.csv');

  await page.bringToFront();
  await dialog.getByRole('button', { name: 'Fermer' }).click();
  await chooseLanguage(page, 'English');
  await page.getByTestId('document-export-open-invoices').click();
  await page.getByTestId('document-export').getByTestId('document-export-job').first().waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}document-export-en.png` });
  expect(pageErrors).toEqual([]);
});

import { randomUUID } from 'node:crypto';
import { mkdirSync } from 'node:fs';
import { expect, test } from 'vitest';
import { readZip } from '../standin/src/testing/zip-reader.ts';
import { adoptRegister, chooseLanguage, freshTill, signInAndPickShop, standinCaller, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('the month’s invoices are exported from the invoices screen as one ZIP of their PDFs', { timeout: 120_000 }, async () => {
  const { page, pageErrors } = await freshTill(suite, '#/invoices');
  await page.setViewportSize({ width: 1024, height: 768 });
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Comptoir');
  await chooseLanguage(page, 'Français');

  // A sale of the day, invoiced: its PDF is drawn within seconds.
  const call = standinCaller(suite);
  const token = await suite.standin.signIn();
  const { registers } = await call<{ registers: { id: string; label: string }[] }>('/terminals', token);
  const atelier = registers.find((register) => register.label === 'Atelier')!;
  const { register_token: register } = await call<{ register_token: string }>('/terminals/adopt', token, { body: { terminal_id: atelier.id, takeover: true } });
  await call('/sessions/open', token, { register, body: { opening_float_cents: 0 } });
  const article = await call<{ id: string }>('/products', token, { body: { type: 'consumable', name: 'Sacoche', price_cents: 4200, vat_rate: 20 } });
  const customer = await call<{ id: string }>('/customers', token, { body: { first_name: 'Noé', last_name: 'Rayon', email: 'noe@example.test' } });
  const sale = await call<{ id: string }>('/sales', token, {
    register,
    body: {
      lines: [{ product_id: article.id, product_name: 'Sacoche', quantity: 1, unit_ttc_cents: 4200, vat_rate: 20 }],
      payments: [{ method: 'cash', amount_cents: 4200 }],
      customer_id: customer.id,
      idempotency_key: randomUUID(),
    },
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

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import Database from 'better-sqlite3';
import { expect, test } from 'vitest';
import { callFromPage, scannableArticles, scanOntoTicket, tillWithOpenDrawer } from './support/till-page.ts';
import { chooseLanguage, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();

/** The id of the catalogue article the service made for a traded object. */
async function articleNamed(part: string): Promise<string> {
  const db = new Database(join(suite.standin.dataDir, 'standin.sqlite'), { readonly: true });
  try {
    return (db.prepare('SELECT id FROM products WHERE name LIKE ? ORDER BY rowid DESC LIMIT 1').get(`%${part}%`) as { id: string }).id;
  } finally {
    db.close();
  }
}
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('a sale with a used bike taken in trade: the seller filled as France asks, recorded with its trade-in payment, and found in the register and its CSV', async () => {
  const { page, pageErrors, sessionId } = await tillWithOpenDrawer(suite);
  await page.setViewportSize({ width: 1024, height: 768 });
  await chooseLanguage(page, 'Français');
  const [article] = (await scannableArticles(page, suite.standin.url)).filter((candidate) => candidate.name !== '');
  await scanOntoTicket(page, [article!]);

  await page.getByTestId('trade-in-add').click();
  const object = page.getByTestId('trade-in-1');
  await object.waitFor();
  await page.getByTestId('trade-in-1-brand').fill('Lapierre');
  await page.getByTestId('trade-in-1-model').fill('Sensium 300');
  await page.getByTestId('trade-in-1-fnuci').fill('FC-2024-00042');
  await page.getByTestId('trade-in-1-value').fill('1,00');
  await page.getByTestId('trade-in-1-link').click();
  await page.getByTestId('trade-in-1-article').waitFor();
  // The seller is still missing: the refusal names what France's register needs.
  await page.getByTestId('trade-in-refusal').filter({ hasText: 'Vendeur incomplet' }).waitFor();

  const seller: Record<string, string> = {
    full_name: 'Camille Martin', address_line: '3 rue des Lilas', postal_code: '69003', city: 'Lyon', country_code: 'fr',
    id_document_number: 'X4RTBPFW4', id_document_issued_on: '2019-05-02',
  };
  for (const [field, value] of Object.entries(seller)) await page.getByTestId(`trade-in-seller-${field}`).fill(value);
  await page.getByTestId('trade-in-seller-id_document_kind').click();
  await page.getByRole('option', { name: 'Carte d’identité' }).click();
  await page.getByTestId('trade-in-refusal').waitFor({ state: 'detached' });
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}trade-in-fr.png` });
  await page.getByTestId('trade-in-done').click();
  await page.getByTestId('trade-in-summary').filter({ hasText: 'Lapierre Sensium 300' }).waitFor();
  await page.screenshot({ path: `${artifacts}trade-in-ticket-fr.png` });

  // The linked article is archived meanwhile: the service's precheck holds the payment, and the
  // object's own card says why; once the article is back, the next precheck lets the payment open.
  const linked = await articleNamed('Sensium 300');
  expect((await callFromPage(page, suite.standin.url, `/products/${linked}/archive`, {})).status).toBeLessThan(300);
  await page.getByTestId('pay').click();
  await page.getByText('Objet 1 : L’article lié à la reprise n’est plus valable : liez-le à nouveau.').waitFor();
  await page.getByTestId('trade-in-edit').click();
  await page.getByTestId('trade-in-1-blocker').filter({ hasText: 'L’article lié à la reprise n’est plus valable' }).waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}trade-in-blocker-fr.png` });
  await page.getByTestId('trade-in-done').click();
  expect((await callFromPage(page, suite.standin.url, `/products/${linked}/unarchive`, {})).status).toBeLessThan(300);

  await page.getByTestId('pay').click();
  await page.getByTestId('payment-panel').waitFor();
  expect(await page.getByTestId('payment-amount-trade_in').textContent()).toMatch(/^1,00/);
  await page.getByTestId('tender-card').click();
  expect(await page.getByTestId('payment-remaining').textContent()).toMatch(/^0,00/);
  await page.screenshot({ path: `${artifacts}trade-in-payment-fr.png` });
  await page.getByTestId('record-sale').click();
  await page.getByTestId('sale-success').waitFor();
  expect(await page.getByTestId('trade-in-1-blocker').count()).toBe(0);
  const traded = page.getByTestId('sale-trade-ins');
  expect(await traded.textContent()).toMatch(/Objets repris.*Sensium 300−1,00/);
  await page.screenshot({ path: `${artifacts}trade-in-success-fr.png` });

  const db = new Database(join(suite.standin.dataDir, 'standin.sqlite'), { readonly: true });
  let receipt: string;
  try {
    const sale = db.prepare('SELECT id, receipt_number, total_ttc_cents FROM sales WHERE cash_session_id = ?').get(sessionId) as { id: string; receipt_number: string; total_ttc_cents: number };
    receipt = sale.receipt_number;
    expect(db.prepare('SELECT method, amount_cents FROM sale_payments WHERE sale_id = ? ORDER BY position').all(sale.id)).toEqual([
      { method: 'trade_in', amount_cents: 100 },
      { method: 'card', amount_cents: sale.total_ttc_cents - 100 },
    ]);
    expect(db.prepare('SELECT brand, model, fnuci_number, value_cents FROM trade_ins WHERE sale_id = ?').all(sale.id)).toEqual([
      { brand: 'Lapierre', model: 'Sensium 300', fnuci_number: 'FC-2024-00042', value_cents: 100 },
    ]);
    expect(db.prepare('SELECT full_name, country_code, id_document_kind FROM trade_in_sellers WHERE sale_id = ?').get(sale.id)).toEqual({ full_name: 'Camille Martin', country_code: 'FR', id_document_kind: 'national_id' });
  } finally {
    db.close();
  }

  await page.getByTestId('new-sale').click();
  await page.evaluate(() => (window.location.hash = '#/trade-in-register'));
  const row = page.getByTestId('trade-in-register-row').filter({ hasText: 'Sensium 300' });
  await row.waitFor();
  expect(await row.textContent()).toContain('Camille Martin');
  await page.screenshot({ path: `${artifacts}trade-in-register-fr.png` });
  // A row opens its entry in full, with what the columns leave out.
  await row.click();
  const entry = page.getByTestId('trade-in-register-entry');
  await entry.filter({ hasText: 'FC-2024-00042' }).filter({ hasText: 'Occasion' }).waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}trade-in-register-entry-fr.png` });
  await page.keyboard.press('Escape');
  await entry.waitFor({ state: 'detached' });
  // The sort is the project's own select, and the header sorts too.
  await page.getByTestId('trade-in-register-sort').click();
  await page.getByRole('option', { name: 'Valeur croissant' }).click();
  await row.waitFor();

  const today = await page.evaluate(() => new Date().toLocaleDateString('sv-SE', { timeZone: 'Europe/Paris' }));
  const exported = await callFromPage<{ url: string }>(page, suite.standin.url, `/trade-ins/register/export?from_day=${today}&to_day=${today}&format=csv`);
  const csv = Buffer.from(await (await fetch(exported.body.url)).arrayBuffer()).toString('utf8');
  expect(csv).toContain(`;bike;Lapierre;Sensium 300;;FC-2024-00042;Camille Martin;1,00;${receipt};Non signée`);

  await chooseLanguage(page, 'English');
  await row.filter({ hasText: 'Bike · Lapierre' }).waitFor();
  await page.screenshot({ path: `${artifacts}trade-in-register-en.png` });
  await row.click();
  await entry.filter({ hasText: 'Register entry no.' }).filter({ hasText: 'Used' }).waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}trade-in-register-entry-en.png` });
  await page.keyboard.press('Escape');

  // In English, the trade-in of the next ticket asks for the same seller and keeps Done in view.
  await page.evaluate(() => (window.location.hash = '#/till'));
  await scanOntoTicket(page, [article!]);
  await page.getByTestId('trade-in-add').click();
  await page.getByTestId('trade-in-refusal').filter({ hasText: 'Item 1: enter its value.' }).waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}trade-in-en.png` });
  expect(await page.getByTestId('trade-in-done').isVisible()).toBe(true);
  await page.getByTestId('trade-in-1-remove').click();
  await chooseLanguage(page, 'Français');
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

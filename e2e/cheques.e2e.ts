import { randomUUID } from 'node:crypto';
import { mkdirSync } from 'node:fs';
import { expect, test } from 'vitest';
import { scannableArticles, scanOntoTicket, tillAtCounter } from './support/till-page.ts';
import { chooseLanguage, standinCaller, tillInFrenchAtCounter, tillSuite } from './support/till-suite.ts';
import { adoptWorkshopTill } from './support/workshop-sale.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

const call = standinCaller(suite);

test('a cheque taken by a sale is put in a deposit slip, one without its number only once completed; a bounced cheque keeps its slip', async () => {
  // The workshop till sells two helmets paid by cheque, one cheque with its number, one without.
  const token = await suite.standin.signIn();
  const { register } = await adoptWorkshopTill(call, token);
  await call('/sessions/open', token, { body: { opening_float_cents: 0 }, register }).catch(() => undefined);
  const article = await call<{ id: string }>('/products', token, { body: { type: 'consumable', name: 'Casque chèque', price_cents: 4200, vat_rate: 20 } });
  for (const cheque_number of ['0004242', undefined]) {
    await call('/sales', token, {
      register,
      body: {
        lines: [{ product_id: article.id, product_name: 'Casque chèque', quantity: 1, unit_ttc_cents: 4200, vat_rate: 20 }],
        payments: [{ method: 'check', amount_cents: 4200, ...(cheque_number ? { cheque_number } : {}) }],
        idempotency_key: randomUUID(),
      },
    });
  }

  const { page, pageErrors } = await tillInFrenchAtCounter(suite, '#/cheques');
  const rows = page.getByTestId('cheque-row');
  const numbered = rows.filter({ hasText: '0004242' });
  await numbered.filter({ hasText: 'À déposer' }).waitFor();
  // The cheque without its number cannot be chosen.
  const bare = rows.filter({ hasText: '42,00' }).filter({ hasNotText: '0004242' }).first();
  expect(await bare.locator('input[type="checkbox"]').isDisabled()).toBe(true);
  // Its number completed, it can join the slip too.
  await bare.click();
  await page.getByTestId('cheque-number').fill('0007777');
  await page.getByTestId('cheque-save').click();
  await page.getByTestId('cheque-drawer').waitFor({ state: 'detached' });
  const completed = rows.filter({ hasText: '0007777' });
  await completed.waitFor();
  expect(await completed.locator('input[type="checkbox"]').isDisabled()).toBe(false);

  await numbered.locator('input[type="checkbox"]').check();
  await page.getByTestId('cheques-deposit').filter({ hasText: 'Déposer ce chèque' }).click();
  await page.getByTestId('cheque-deposit-dialog').waitFor();
  await page.getByTestId('cheque-deposit-slip').setInputFiles({ name: 'bordereau.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4\n%%EOF\n') });
  await page.waitForTimeout(400);
  await page.screenshot({ path: `${artifacts}cheque-deposit-fr.png` });
  await page.getByTestId('cheque-deposit-confirm').click();
  await page.getByTestId('cheque-deposit-dialog').waitFor({ state: 'detached' });
  await numbered.filter({ hasText: 'Déposé' }).waitFor();

  // The bank sends it back: "other" needs a note before the rejection can be sent.
  await numbered.click();
  await page.getByTestId('cheque-reject-reason').click();
  await page.getByRole('option', { name: 'Autre motif' }).click();
  expect(await page.getByTestId('cheque-reject').isDisabled()).toBe(true);
  await page.getByTestId('cheque-reject-note').fill('Signature absente');
  await page.getByTestId('cheque-reject-fee').fill('8,50');
  await page.waitForTimeout(400);
  await page.screenshot({ path: `${artifacts}cheque-reject-fr.png` });
  await page.getByTestId('cheque-reject').click();
  await page.getByTestId('cheque-drawer').waitFor({ state: 'detached' });
  await numbered.filter({ hasText: 'Impayé' }).waitFor();
  await page.screenshot({ path: `${artifacts}cheques-fr.png` });

  await page.getByTestId('cheques-tab-deposits').click();
  await page.getByTestId('cheque-deposit-row').filter({ hasText: '42,00' }).waitFor();
  // A slip holding a bounced cheque stays.
  await page.getByTestId('cheque-deposit-reverse').click();
  await page.getByText('Cette remise contient un chèque impayé : elle ne peut plus être annulée.').waitFor();
  await chooseLanguage(page, 'Deutsch');
  await page.getByTestId('cheque-deposit-row').filter({ hasText: 'Einreichung stornieren' }).waitFor();
  await page.screenshot({ path: `${artifacts}cheque-deposits-de.png` });
  await page.getByTestId('cheques-tab-cheques').click();
  await rows.filter({ hasText: 'Unbezahlt' }).waitFor();
  await page.screenshot({ path: `${artifacts}cheques-de.png` });
  await chooseLanguage(page, 'Français');
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

test('the owner hides a tender on the payment methods page and the counter no longer offers it; a cheque line is held while cheques are withdrawn, then taken, completed and put in a slip opened with its cheques', async () => {
  const { page, pageErrors } = await tillAtCounter(suite);
  await page.setViewportSize({ width: 1024, height: 768 });
  await chooseLanguage(page, 'Français');
  await page.evaluate(() => (location.hash = '#/settings/payment-methods'));
  const tenders = page.getByTestId('payment-tenders');
  await tenders.waitFor();
  await tenders.locator('[data-tender="transfer:"]').getByTestId('tender-hide').click();
  await page.getByTestId('tenders-hidden').locator('[data-tender="transfer:"]').filter({ hasText: 'Virement' }).waitFor();
  await tenders.getByText('Enregistré', { exact: true }).waitFor();
  await page.screenshot({ path: `${artifacts}payment-tenders-fr.png` });
  await chooseLanguage(page, 'Deutsch');
  await tenders.getByText('An der Kasse angeboten').waitFor();
  await page.screenshot({ path: `${artifacts}payment-tenders-de.png` });
  await chooseLanguage(page, 'Français');

  await page.getByTestId('rail-caisse').click();
  const [article] = await scannableArticles(page, suite.standin.url);
  await scanOntoTicket(page, [article!]);
  await page.getByTestId('pay').click();
  await page.getByTestId('payment-panel').waitFor();
  const amount = (await page.getByTestId('payment-due').textContent())!.replace(/[\s\u202f]*€$/, '');
  expect(await page.getByTestId('tender-transfer').count()).toBe(0);
  await page.getByTestId('tender-check').filter({ hasText: 'Chèque' }).click();
  await page.getByTestId('payment-line-check').waitFor();

  // Meanwhile cheques are withdrawn from another till: the line is held with its reason until they are offered again.
  const token = await suite.standin.signIn();
  const { tenders: offered } = await call<{ tenders: { method: string; payment_scheme: string | null }[] }>('/payment-tenders', token);
  const saveTenders = (tenders: typeof offered) =>
    fetch(`${suite.standin.url}/payment-tenders`, { method: 'PUT', headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` }, body: JSON.stringify({ tenders }) });
  expect((await saveTenders(offered.filter((tender) => tender.method !== 'check'))).status).toBe(200);
  await page.getByTestId('payment-gate').filter({ hasText: 'La boutique n’accepte plus ce moyen de paiement : Chèque.' }).waitFor();
  expect(await page.getByTestId('record-sale').isDisabled()).toBe(true);
  expect((await saveTenders(offered)).status).toBe(200);
  await page.getByTestId('payment-gate').waitFor({ state: 'detached' });
  await page.getByTestId('record-sale').click();
  await page.getByTestId('sale-success').waitFor();
  await page.getByTestId('new-sale').click();

  // The cheque arrives without its number: completed, it joins a slip.
  await page.getByTestId('rail-cheques').click();
  const fresh = page.getByTestId('cheque-row').filter({ hasText: amount }).filter({ hasText: 'À déposer' }).filter({ hasNotText: '0007777' });
  await fresh.click();
  await page.getByTestId('cheque-number').fill('0008888');
  await page.getByTestId('cheque-save').click();
  await page.getByTestId('cheque-drawer').waitFor({ state: 'detached' });
  const numbered = page.getByTestId('cheque-row').filter({ hasText: '0008888' });
  await numbered.locator('input[type="checkbox"]').check();
  await page.getByTestId('cheques-deposit').filter({ hasText: 'Déposer ce chèque' }).click();
  await page.getByTestId('cheque-deposit-slip').setInputFiles({ name: 'remise-8888.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4\n%%EOF\n') });
  await page.getByTestId('cheque-deposit-confirm').click();
  await page.getByTestId('cheque-deposit-dialog').waitFor({ state: 'detached' });
  await numbered.filter({ hasText: 'Déposé' }).waitFor();

  await page.getByTestId('cheques-tab-deposits').click();
  // Opened from its day, away from the row's reversal button.
  await page.getByTestId('cheque-deposit-row').filter({ hasText: amount }).first().click({ position: { x: 24, y: 12 } });
  const slip = page.getByTestId('cheque-deposit-detail');
  await slip.getByText('Chèque n° 0008888').waitFor();
  await slip.getByText('remise-8888.pdf').waitFor();
  await page.waitForTimeout(400);
  await page.screenshot({ path: `${artifacts}cheque-deposit-detail-fr.png` });
  await page.keyboard.press('Escape');
  await slip.waitFor({ state: 'detached' });
  await chooseLanguage(page, 'Deutsch');
  await page.getByTestId('cheque-deposit-row').filter({ hasText: amount }).first().click({ position: { x: 24, y: 12 } });
  await slip.getByText('Scheck Nr. 0008888').waitFor();
  await page.waitForTimeout(400);
  await page.screenshot({ path: `${artifacts}cheque-deposit-detail-de.png` });
  const depositId = (await page.evaluate(() => location.hash)).match(/deposits\/([^/?]+)/)![1]!;
  await page.keyboard.press('Escape');
  await chooseLanguage(page, 'Français');

  // The slip opens in a panel over another screen, named by its day.
  await page.evaluate((id) => (location.hash = `#/cash-movements?s=cheque_deposit:${id}`), depositId);
  const panel = page.getByTestId('record-panel');
  await panel.getByText('Chèque n° 0008888').waitFor();
  await panel.getByText(/^Remise du /).first().waitFor();
  await page.waitForTimeout(400);
  await page.screenshot({ path: `${artifacts}cheque-deposit-panel-fr.png` });
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

import { randomUUID } from 'node:crypto';
import { mkdirSync } from 'node:fs';
import { expect, test } from 'vitest';
import { chooseLanguage, tillInFrenchAtCounter, tillSuite } from './support/till-suite.ts';
import { saleAtTheWorkshop } from './support/workshop-sale.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('a sale is invoiced from its drawer, previewed and e-mailed; a payment correction makes the invoice outdated and its replacement issues two documents', { timeout: 120_000 }, async () => {
  const { page, pageErrors } = await tillInFrenchAtCounter(suite, '#/journal');

  // A cash sale of another register, for a customer with an e-mail.
  const { call, token, register, sale } = await saleAtTheWorkshop(suite, {
    article: { name: 'Casque', price_cents: 3500 },
    customer: { first_name: 'Léa', last_name: 'Guidon', email: 'lea@example.test' },
  });

  const drawer = page.getByTestId('sale-drawer');
  const billing = drawer.getByTestId('sale-billing');
  const openSale = async () => {
    await page.evaluate((hash) => (window.location.hash = hash), `#/journal/sale/${sale.id}`);
    await billing.waitFor({ timeout: 20_000 });
  };
  await openSale();
  await billing.getByTestId('sale-billing-issue').click();
  const number = billing.getByTestId('sale-billing-number');
  await number.waitFor();
  const first = (await number.textContent())!;
  // The main column's invoice row now links to it.
  await drawer.getByTestId('sale-drawer-invoice-link').filter({ hasText: first }).waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}invoice-drawer-issued-fr.png` });

  // Once its file is drawn, the invoice is e-mailed from the drawer to its customer, and previewed in its panel.
  await billing.getByTestId('sale-billing-download').waitFor({ timeout: 20_000 });
  await billing.getByTestId('sale-billing-email').click();
  const sheet = page.getByTestId('email-review-sheet');
  await sheet.getByTestId('email-sheet-send').click();
  await sheet.waitFor({ state: 'detached' });
  await billing.getByTestId('sale-billing-email').getByText('Envoyé à lea@example.test').waitFor({ timeout: 20_000 });
  const { invoice } = await call<{ invoice: { id: string } }>(`/sales/${sale.id}`, token);
  const sends = await call<{ recipient: string }[]>(`/invoices/${invoice.id}/email`, token);
  expect(sends.map((send) => send.recipient)).toEqual(['lea@example.test']);
  await drawer.getByTestId('sale-drawer-invoice-link').click();
  const panel = page.getByTestId('invoice-panel');
  await panel.getByRole('region', { name: `Aperçu de ${first}` }).locator('canvas').first().waitFor({ timeout: 20_000 });
  await page.keyboard.press('Escape');
  await panel.waitFor({ state: 'detached' });
  await openSale();

  // The payment is corrected at its register: the invoice now names another method.
  await call(`/sales/${sale.id}/payments`, token, { register, body: { payments: [{ method: 'card', amount_cents: 3500 }], idempotency_key: randomUUID() } });
  await page.reload();
  await billing.getByText(`La facture ${first} indique un autre moyen de paiement.`).waitFor({ timeout: 20_000 });
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}invoice-drawer-outdated-fr.png` });

  // The language is chosen with the drawer closed: it covers the account menu.
  await page.keyboard.press('Escape');
  await drawer.waitFor({ state: 'detached' });
  await chooseLanguage(page, 'English');
  await page.getByText('Operations journal').waitFor();
  await openSale();
  await billing.getByText(`Invoice ${first} shows another payment method.`).waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}invoice-drawer-outdated-en.png` });

  await billing.getByTestId('sale-billing-reissue').click();
  const confirm = page.getByTestId('sale-billing-reissue-confirm');
  await confirm.getByText('Two documents will be issued.', { exact: false }).waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}invoice-drawer-reissue-en.png` });
  await confirm.getByTestId('sale-billing-reissue-go').click();
  await billing.getByTestId('invoice-chain-corrected').filter({ hasText: first }).waitFor({ timeout: 20_000 });
  expect(await number.textContent()).not.toBe(first);
  await page.waitForTimeout(300);
  await billing.getByTestId('invoice-chain').scrollIntoViewIfNeeded();
  await page.screenshot({ path: `${artifacts}invoice-drawer-replaced-en.png` });

  // The replaced invoice, opened from the strip, names the credit note that cancelled it and its replacement.
  await billing.getByTestId('invoice-chain-open-corrected').click();
  const replacedPanel = page.getByTestId('invoice-panel');
  await replacedPanel.getByTestId('invoice-chain-credit_note').getByText(/^AV-\d{4}-\d{6}$/).waitFor();
  expect(await replacedPanel.getByTestId('invoice-chain-replacement').textContent()).toContain((await number.textContent())!);
  await page.keyboard.press('Escape');
  await replacedPanel.waitFor({ state: 'detached' });
  await drawer.waitFor({ state: 'detached' });

  // The chain strip in French, on the replacement.
  await chooseLanguage(page, 'Français');
  await openSale();
  await billing.getByTestId('invoice-chain-corrected').filter({ hasText: first }).waitFor();
  await billing.getByTestId('invoice-chain').scrollIntoViewIfNeeded();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}invoice-drawer-replaced-fr.png` });
  expect(pageErrors).toEqual([]);
});

import { mkdirSync, readFileSync } from 'node:fs';
import type { Page } from 'playwright-core';
import QRCode from 'qrcode';
import { afterAll, expect, test } from 'vitest';
import { callFromPage, scannableArticles, scanOntoTicket, tillWithOpenDrawer } from './support/till-page.ts';
import { tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

// One till at the counter for the file: its drawer stays open from one journey to the next.
let counter: ReturnType<typeof tillWithOpenDrawer> | null = null;
async function tillAtCounter() {
  counter ??= tillWithOpenDrawer(suite);
  const till = await counter;
  const newSale = till.page.getByTestId('new-sale');
  if (await newSale.isVisible()) await newSale.click();
  return till;
}
afterAll(async () => (await counter)?.page.context().close());

/** One scanned article paid by card, up to the success screen; answers the sale the service recorded. */
async function sellOneArticle(page: Page): Promise<{ id: string; receiptNumber: string }> {
  const [article] = await scannableArticles(page, suite.standin.url);
  await scanOntoTicket(page, [article!]);
  await page.getByTestId('pay').click();
  await page.getByTestId('tender-card').click();
  const recorded = page.waitForResponse((response) => response.request().method() === 'POST' && new URL(response.url()).pathname === '/sales');
  await page.getByTestId('record-sale').click();
  const sale = (await (await recorded).json()) as { id: string; receipt_number: string };
  await page.getByTestId('receipt-delivery').waitFor();
  return { id: sale.id, receiptNumber: sale.receipt_number };
}

/** The owner picks the shop's receipt mode on the receipt settings page, then goes back to the counter. */
async function setDefaultMode(page: Page, mode: 'print' | 'qr'): Promise<void> {
  await page.evaluate(() => (window.location.hash = '#/settings/ticket'));
  await page.getByTestId(`receipt-delivery-default-${mode}`).click();
  await page.getByTestId('receipt-delivery-default').filter({ hasText: 'Enregistré' }).waitFor();
  await page.getByTestId('receipt-delivery-default').screenshot({ path: `${artifacts}receipt-delivery-default-${mode}-fr.png` });
  await page.evaluate(() => (window.location.hash = '#/till'));
  await page.getByTestId('till-scan-field').waitFor();
}

test('a receipt e-mailed to the address the cashier types reads delivered once the outbox delivers it', async () => {
  const { page, pageErrors } = await tillAtCounter();
  const sale = await sellOneArticle(page);
  await page.getByTestId('receipt-mode-email').click();
  await page.getByTestId('receipt-email-input').fill('lea.martin@exemple.fr');
  await page.getByTestId('receipt-email-send').click();

  let sends: { id: string; recipient: string }[] = [];
  await expect.poll(async () => {
    sends = (await callFromPage<{ id: string; recipient: string }[]>(page, suite.standin.url, `/sales/${sale.id}/receipt/email`)).body;
    return sends.length;
  }).toBe(1);
  expect(sends[0]!.recipient).toBe('lea.martin@exemple.fr');
  const delivered = await callFromPage(page, suite.standin.url, `/testing/outbox/${encodeURIComponent(sends[0]!.id)}`, { status: 'delivered' });
  expect(delivered.status).toBeLessThan(300);
  await page.getByTestId('receipt-delivery').filter({ hasText: 'Envoyé à lea.martin@exemple.fr' }).waitFor();
  await page.getByTestId('sale-success').screenshot({ path: `${artifacts}receipt-delivery-email-fr.png` });
  expect(pageErrors).toEqual([]);
});

/** The language of the account menu, the success screen staying as it is. */
async function chooseLanguage(page: Page, name: string): Promise<void> {
  await page.getByTestId('account-open').click();
  await page.getByTestId('account-language').click();
  await page.getByRole('option', { name }).click();
  await page.keyboard.press('Escape');
}

test('a sale recorded without a customer is linked on its success screen to the customer picked, then invoiced for that customer', async () => {
  const { page, pageErrors } = await tillAtCounter();
  await page.setViewportSize({ width: 1024, height: 768 });
  const customer = (await callFromPage<{ id: string }>(page, suite.standin.url, '/customers', { first_name: 'Léa', last_name: 'Guidon', email: 'lea.guidon@exemple.fr' })).body;
  const sale = await sellOneArticle(page);
  const success = page.getByTestId('sale-success');
  await success.getByText('Rattachez un client à la vente pour émettre une facture.').waitFor();
  await page.getByTestId('success-invoice-attach').click();
  await page.getByTestId('customer-picker-search').fill('Guidon');
  await page.getByTestId(`customer-pick-${customer.id}`).click();
  await success.getByTestId('success-invoice').waitFor();
  expect((await callFromPage<{ customer_id: string }>(page, suite.standin.url, `/sales/${sale.id}`)).body.customer_id).toBe(customer.id);
  await page.screenshot({ path: `${artifacts}success-invoice-attached-fr.png` });
  await chooseLanguage(page, 'English');
  await success.getByTestId('success-invoice').getByText('Issue an invoice').waitFor();
  await page.screenshot({ path: `${artifacts}success-invoice-attached-en.png` });
  await chooseLanguage(page, 'Français');

  await success.getByTestId('success-invoice').click();
  await success.getByTestId('success-invoice-issued').getByText(/^Facture FA-\d{4}-\d{6} émise\.$/).waitFor();
  await page.screenshot({ path: `${artifacts}success-invoice-issued-fr.png` });
  expect(pageErrors).toEqual([]);
});

test('with the shop default print, a browser till downloads the receipt as its PDF, named by its number', async () => {
  const { page, pageErrors } = await tillAtCounter();
  await setDefaultMode(page, 'print');
  const download = page.waitForEvent('download');
  const sale = await sellOneArticle(page);
  const file = await download;
  expect(file.suggestedFilename()).toBe(`${sale.receiptNumber}.pdf`);
  expect(readFileSync(await file.path()).subarray(0, 5).toString()).toBe('%PDF-');
  // A download is not a viewer: the panel says where the file went, as the download notice does.
  await page.getByTestId('receipt-print-status').filter({ hasText: `Téléchargement terminé : ${sale.receiptNumber}.pdf` }).waitFor();
  await page.getByTestId('download-toast').filter({ hasText: `${sale.receiptNumber}.pdf` }).waitFor();
  await page.getByTestId('sale-success').screenshot({ path: `${artifacts}receipt-delivery-print-fr.png` });
  expect(pageErrors).toEqual([]);
});

test('the QR code holds the sale receipt’s public link, which opens its PDF without a session', async () => {
  const { page, pageErrors } = await tillAtCounter();
  await setDefaultMode(page, 'qr');
  await sellOneArticle(page);
  const qr = page.getByTestId('receipt-qr');
  await qr.waitFor();
  const url = (await qr.getAttribute('data-url'))!;
  // The picture is the code of that very link.
  const svg = await QRCode.toString(url, { type: 'svg', margin: 1 });
  expect(await qr.getAttribute('src')).toBe(`data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`);
  const opened = await fetch(url);
  expect(opened.status).toBe(200);
  expect(opened.headers.get('content-type')).toContain('application/pdf');
  expect(Buffer.from(await opened.arrayBuffer()).subarray(0, 5).toString()).toBe('%PDF-');
  await page.getByTestId('sale-success').screenshot({ path: `${artifacts}receipt-delivery-qr-fr.png` });

  await chooseLanguage(page, 'English');
  await page.getByTestId('receipt-delivery').filter({ hasText: 'The customer scans this code' }).waitFor();
  await page.getByTestId('sale-success').screenshot({ path: `${artifacts}receipt-delivery-qr-en.png` });
  expect(pageErrors).toEqual([]);
});

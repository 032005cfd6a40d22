import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import Database from 'better-sqlite3';
import { expect, test } from 'vitest';
import type { Download, Page } from 'playwright-core';
import { callFromPage, leaveFields, scan, scannableArticles, scanOntoTicket, tillAtCounter, tillWithOpenDrawer, type ScannableArticle } from './support/till-page.ts';
import { chooseLanguage, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();

/** Sells the article in cash at the till and answers the sale's receipt number, the till ready for the next ticket. */
async function soldAtTill(page: Page, article: ScannableArticle): Promise<string> {
  await scanOntoTicket(page, [article]);
  await page.getByTestId('pay').click();
  await page.getByTestId('tender-cash').click();
  await page.getByTestId('record-sale').click();
  await page.getByTestId('sale-success').waitFor();
  const receipt = (await page.getByTestId('sale-success').textContent())!.match(/T-\d{6}/)![0];
  await page.getByTestId('new-sale').click();
  return receipt;
}
/** The element lies wholly inside the window, as the done view's actions must at 1024 x 768. */
async function expectInView(page: Page, testId: string) {
  const box = (await page.getByTestId(testId).boundingBox())!;
  expect(box.y + box.height).toBeLessThanOrEqual(page.viewportSize()!.height);
}
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('a scanned receipt opens its return at the till: a line taken back, a dearer article taken instead, the difference to collect', async () => {
  const { page, pageErrors } = await tillWithOpenDrawer(suite);
  await page.setViewportSize({ width: 1024, height: 768 });
  const articles = (await scannableArticles(page, suite.standin.url)).map((article) => ({ ...article, price: (article as unknown as { price_cents: number }).price_cents }));
  const [cheap, dear] = [...articles].sort((a, b) => a.price - b.price).filter((article, index, sorted) => index === 0 || article.price > sorted[0]!.price);
  expect(dear!.price).toBeGreaterThan(cheap!.price);

  // The sale the customer brings back.
  const receipt = await soldAtTill(page, cheap!);

  // The code printed at its receipt's foot, scanned.
  const sold = await callFromPage<{ sale_id: string }>(page, suite.standin.url, `/returns/ticket/${receipt}`);
  const printed = await callFromPage<{ rows: { kind: string; value?: string }[] }>(page, suite.standin.url, `/sales/${sold.body.sale_id}/receipt/print`, { columns: 48 });
  const code = printed.body.rows.find((row) => row.kind === 'barcode')!.value!;
  await leaveFields(page);
  await scan(page, code);
  await page.getByTestId('return-panel').filter({ hasText: receipt }).waitFor();
  await page.getByTestId('return-settle-hint').waitFor();

  const line = page.locator('[data-testid^="return-line-"][data-testid$="-more"]').first();
  await line.click();
  await page.getByTestId('return-returned').filter({ hasText: money(cheap!.price) }).waitFor();
  await scanOntoTicket(page, [dear!]);
  await page.getByTestId('return-to-collect').filter({ hasText: money(dear!.price - cheap!.price) }).waitFor();
  // The difference settles by itself: nothing to choose.
  expect(await page.getByTestId('return-mode-cash_back').count()).toBe(0);
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}return-exchange-fr.png` });

  // The difference paid in cash on the payment panel: the return and its new sale recorded together.
  await page.getByTestId('pay').click();
  await page.getByTestId('tender-cash').click();
  await page.getByTestId('record-sale').click();
  await page.getByTestId('return-done').waitFor();
  await page.getByTestId('return-done-sale').filter({ hasText: money(dear!.price) }).waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}return-done-fr.png` });

  // R hands over both receipts; a browser till saves them as PDF files, the refund's first.
  const downloads: Download[] = [];
  page.on('download', (download) => downloads.push(download));
  const refundNumber = (await page.getByTestId('return-done').textContent())!.match(/RFD-\d+/)![0];
  const saleNumber = (await page.getByTestId('return-done-sale').textContent())!.match(/T-\d{6}/)![0];
  await leaveFields(page);
  await page.keyboard.press('r');
  await expect.poll(() => downloads.length, { timeout: 30_000 }).toBe(2);
  expect(downloads.map((download) => download.suggestedFilename())).toEqual([`${refundNumber}.pdf`, `${saleNumber}.pdf`]);
  const refundText = execFileSync('pdftotext', ['-layout', (await downloads[0]!.path())!, '-'], { encoding: 'utf8' });
  expect(refundText).toContain('REMBOURSEMENT');
  expect(refundText).toMatch(new RegExp(`Ticket d'origine\\s+${receipt}`));
  const refunds = await callFromPage<{ refundable_total_cents: number }>(page, suite.standin.url, `/returns/ticket/${receipt}`);
  expect(refunds.body.refundable_total_cents).toBe(0);
  await page.getByTestId('return-done-close').click();

  // The same receipt again: everything on it has come back.
  await leaveFields(page);
  await scan(page, code);
  await page.getByTestId('scan-message').filter({ hasText: 'Tout ce ticket a déjà été rendu.' }).waitFor();

  // Typing a receipt that is not the shop's says so.
  await page.getByTestId('till-scan-field').fill('T-999999');
  await page.getByTestId('till-scan-field').press('Enter');
  await page.getByTestId('scan-message').filter({ hasText: 'Ticket introuvable dans cette boutique.' }).waitFor();

  // In English, a second return of another sale, chosen and ready to record.
  const second = await soldAtTill(page, cheap!);
  await chooseLanguage(page, 'English');
  await page.getByTestId('till-scan-field').fill(second);
  await page.getByTestId('till-scan-field').press('Enter');
  await page.getByTestId('return-panel').filter({ hasText: `Return of ticket ${second}` }).waitFor();
  await page.locator('[data-testid^="return-line-"][data-testid$="-more"]').first().click();
  await page.getByTestId('return-mode-cash_back').click();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}return-exchange-en.png` });
  expect(pageErrors).toEqual([]);
});

const money = (cents: number) => new Intl.NumberFormat('fr-FR', { style: 'currency', currency: 'EUR' }).format(cents / 100).replace(/\s/g, ' ').split(' ')[0]!;

test('an answer lost after the return was recorded: the till keeps the body, and the retry with the same key refunds once', async () => {
  const { page, pageErrors } = await tillAtCounter(suite);
  const [article] = await scannableArticles(page, suite.standin.url);
  const receipt = await soldAtTill(page, article!);
  await page.getByTestId('till-scan-field').fill(receipt);
  await page.getByTestId('till-scan-field').press('Enter');
  await page.locator('[data-testid^="return-line-"][data-testid$="-more"]').first().click();
  await page.getByTestId('return-mode-credit_note').click();

  // The service records the first send; its answer never reaches the till.
  const keys: string[] = [];
  let lose = true;
  await page.route('**/returns', async (route) => {
    keys.push((route.request().postDataJSON() as { idempotency_key: string }).idempotency_key);
    const response = await route.fetch();
    if (lose) {
      lose = false;
      return route.abort('connectionreset');
    }
    return route.fulfill({ response });
  });
  await page.getByTestId('return-record').click();
  // The first test left the account in English.
  await page.getByTestId('return-message').filter({ hasText: /La réponse n’est pas arrivée|The answer did not arrive/ }).waitFor();
  // The return is held as it was sent until it is retried or given up.
  expect(await page.getByTestId('return-toggle-all').isDisabled()).toBe(true);
  // Nor can articles join it meanwhile.
  await scanOntoTicket(page, []);
  const [extra] = await scannableArticles(page, suite.standin.url);
  await scan(page, extra!.barcode);
  await page.waitForTimeout(300);
  expect(await page.getByTestId('ticket-line').count()).toBe(0);
  await page.getByTestId('return-retry').click();
  await page.getByTestId('return-done').waitFor();
  expect(keys).toHaveLength(2);
  expect(keys[1]).toBe(keys[0]);
  const sale = await callFromPage<{ refundable_total_cents: number; lines: { refunded_quantity: number }[] }>(page, suite.standin.url, `/returns/ticket/${receipt}`);
  expect([sale.body.refundable_total_cents, sale.body.lines[0]!.refunded_quantity]).toEqual([0, 1]);
  expect(pageErrors).toEqual([]);
});

test('a sale returned elsewhere meanwhile: the till says so and shows what is left', async () => {
  const { page, pageErrors } = await tillAtCounter(suite);
  const [article] = await scannableArticles(page, suite.standin.url);
  // Two of the article on one line.
  await scanOntoTicket(page, [article!]);
  const receipt = await soldAtTill(page, article!);
  await page.getByTestId('till-scan-field').fill(receipt);
  await page.getByTestId('till-scan-field').press('Enter');
  const more = page.locator('[data-testid^="return-line-"][data-testid$="-more"]').first();
  await more.click();
  await more.click();
  await page.getByTestId('return-mode-credit_note').click();

  // Another till takes one of the two back first.
  const sale = await callFromPage<{ sale_entry_id: string; lines: { sale_line_id: string }[] }>(page, suite.standin.url, `/returns/ticket/${receipt}`);
  const elsewhere = await callFromPage(page, suite.standin.url, '/returns', {
    idempotency_key: crypto.randomUUID(),
    origin: { sale_entry_id: sale.body.sale_entry_id },
    refund: { lines: [{ sale_line_id: sale.body.lines[0]!.sale_line_id, quantity: 1 }], packs: [] },
    settlement: 'credit_note',
  });
  expect(elsewhere.status).toBe(201);

  await page.getByTestId('return-record').click();
  await page.getByTestId('return-message').filter({ hasText: /retourné en partie|returned/ }).waitFor();
  await page.locator('[data-testid$="-chosen"]').filter({ hasText: '/ 1' }).waitFor();
  expect(pageErrors).toEqual([]);
});

/** Opens the return of a sale sold at the till, one line taken back and the dearer article taken instead, on the payment panel. */
async function exchangeOnPanel(page: Page, cheap: ScannableArticle, dear: ScannableArticle): Promise<void> {
  const receipt = await soldAtTill(page, cheap);
  await page.getByTestId('till-scan-field').fill(receipt);
  await page.getByTestId('till-scan-field').press('Enter');
  await page.locator('[data-testid^="return-line-"][data-testid$="-more"]').first().click();
  await scanOntoTicket(page, [dear]);
  await page.getByTestId('return-to-collect').waitFor();
  await page.getByTestId('pay').click();
  await page.getByTestId('payment-panel').waitFor();
}

test('an exchange whose difference is paid half in cash, half by card on the terminal: one new sale with both, the returned value applied first', async () => {
  const { page, pageErrors } = await tillAtCounter(suite);
  await page.setViewportSize({ width: 1024, height: 768 });
  const priced = (await scannableArticles(page, suite.standin.url)).map((article) => ({ ...article, price: (article as unknown as { price_cents: number }).price_cents }));
  const sorted = [...priced].sort((a, b) => a.price - b.price);
  const cheap = sorted[0]!;
  const dear = sorted.find((article) => article.price > cheap.price)!;
  const difference = dear.price - cheap.price;

  // In English (the first test left the account so): the panel split in two, cash taken.
  await exchangeOnPanel(page, cheap, dear);
  await page.getByTestId('split-arm').click();
  await page.getByTestId('tender-cash').click();
  await page.getByTestId('payment-line-cash').waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}return-exchange-split-en.png` });
  await page.getByTestId('tender-cash').click();
  await page.getByTestId('record-sale').click();
  await page.getByTestId('return-done-sale-payments').waitFor();
  await expectInView(page, 'return-done-close');
  await page.screenshot({ path: `${artifacts}return-done-split-en.png` });
  await page.getByTestId('return-done-close').click();

  // In French, the other half on the scripted terminal.
  await chooseLanguage(page, 'Français');
  expect((await callFromPage(page, suite.standin.url, '/testing/card-terminal', { readers: [{ id: 'tmr_counter', label: 'TPE comptoir' }], next_payments: [{ outcome: 'succeed', polls: 1 }] })).status).toBe(200);
  await exchangeOnPanel(page, cheap, dear);
  await page.getByTestId('split-arm').click();
  await page.getByTestId('tender-cash').click();
  await page.getByTestId('tender-terminal').click();
  expect(await page.getByTestId('terminal-amount').inputValue()).toBe(await page.getByTestId('payment-remaining').textContent());
  await page.getByTestId('terminal-start').click();
  await page.getByTestId('payment-line-terminal').waitFor();
  expect(await page.getByTestId('payment-remaining').textContent()).toMatch(/^0,00/);
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}return-exchange-split-fr.png` });
  await page.getByTestId('record-sale').click();
  await page.getByTestId('return-done-sale').filter({ hasText: money(dear.price) }).waitFor();
  await expectInView(page, 'return-done-close');
  await page.screenshot({ path: `${artifacts}return-done-split-fr.png` });

  const db = new Database(join(suite.standin.dataDir, 'standin.sqlite'), { readonly: true });
  try {
    const { id } = db.prepare('SELECT id FROM sales ORDER BY created_at DESC, rowid DESC LIMIT 1').get() as { id: string };
    const cashHalf = Math.ceil(difference / 2);
    expect(db.prepare('SELECT method, amount_cents FROM sale_payments WHERE sale_id = ? ORDER BY position').all(id)).toEqual([
      { method: 'cash', amount_cents: cashHalf },
      { method: 'card_stripe', amount_cents: difference - cashHalf },
      { method: 'credit_note', amount_cents: cheap.price },
    ]);
  } finally {
    db.close();
  }
  expect(pageErrors).toEqual([]);
});

test('a sale partly paid by a traded-in object, fully returned in cash with the object handed back: the done view names it', async () => {
  const { page, pageErrors } = await tillAtCounter(suite);
  await page.setViewportSize({ width: 1024, height: 768 });
  const [article] = (await scannableArticles(page, suite.standin.url)).map((entry) => ({ ...entry, price: (entry as unknown as { price_cents: number }).price_cents, vat: (entry as unknown as { vat_rate: number }).vat_rate }));
  const value = Math.round(article!.price * 0.4);
  const object = (await callFromPage<{ product_id: string }>(page, suite.standin.url, '/trade-ins/article', { kind: 'bike', brand: 'Lapierre', model: 'Sensium' })).body;
  const seller = { seller_kind: 'private', full_name: 'Camille Martin', address_line: '3 rue des Lilas', postal_code: '69003', city: 'Lyon', country_code: 'FR', id_document_kind: 'national_id', id_document_number: 'X4RTBPFW4', id_document_issued_on: '2019-05-02' };
  const sold = await callFromPage<{ receipt_number: string }>(page, suite.standin.url, '/sales', {
    lines: [{ product_id: article!.id, product_name: article!.name, quantity: 1, unit_ttc_cents: article!.price, vat_rate: article!.vat }],
    trade_ins: [{ product_id: object.product_id, condition: 'used', value_cents: value, resale_price_cents: value * 2, kind: 'bike', brand: 'Lapierre', model: 'Sensium' }],
    trade_in_seller: seller,
    payments: [{ method: 'trade_in', amount_cents: value }, { method: 'cash', amount_cents: article!.price - value }],
    idempotency_key: crypto.randomUUID(),
  });
  expect(sold.status).toBe(201);
  await leaveFields(page);
  await page.getByTestId('till-scan-field').fill(sold.body.receipt_number);
  await page.getByTestId('till-scan-field').press('Enter');
  await page.getByTestId('return-trade-ins').waitFor();
  await page.locator('[data-testid^="return-line-"][data-testid$="-more"]').first().click();
  await page.locator('[data-testid^="return-trade-in-"][data-testid$="-give_back"]').click();
  await page.getByTestId('return-mode-cash_back').click();
  await page.getByTestId('return-cash-out').filter({ hasText: money(article!.price - value) }).waitFor();
  await page.getByTestId('return-record').click();
  await page.getByTestId('return-done-trade-in').filter({ hasText: /Lapierre Sensium/ }).waitFor();
  expect(await page.getByTestId('return-done-credit-note').count()).toBe(0);
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}return-done-trade-in.png` });
  expect(pageErrors).toEqual([]);
});

test('a line of two serialised units: the cashier picks the one that comes back, and the amount follows', async () => {
  const { page, pageErrors } = await tillAtCounter(suite);
  await page.setViewportSize({ width: 1024, height: 768 });
  const [article] = await scannableArticles(page, suite.standin.url);
  await scanOntoTicket(page, [article!]);
  const receipt = await soldAtTill(page, article!);
  // An earlier test may have left the interface in English.
  await chooseLanguage(page, 'Français');
  // The demo shop holds no serialised stock: the sale is read back as if its two units were.
  const units = [
    { id: 'unit-a', identifier: 'WBK-2026-0418' },
    { id: 'unit-b', identifier: 'WBK-2026-0419' },
  ];
  await page.route(/\/returns\/(ticket|sale)\//, async (route) => {
    const response = await route.fetch();
    const body = (await response.json()) as { lines: { units: unknown[] }[] };
    body.lines[0]!.units = units;
    await route.fulfill({ response, json: body });
  });
  await page.getByTestId('till-scan-field').fill(receipt);
  await page.getByTestId('till-scan-field').press('Enter');
  await page.getByTestId('return-panel').filter({ hasText: receipt }).waitFor();
  // No stepper on such a line: its units are picked.
  expect(await page.locator('[data-testid^="return-line-"][data-testid$="-more"]').count()).toBe(0);
  await page.getByTestId('return-unit-unit-b').click();
  await page.getByTestId('return-returned').filter({ hasText: money((article as unknown as { price_cents: number }).price_cents) }).waitFor();
  expect(await page.getByTestId('return-unit-unit-b').getAttribute('aria-pressed')).toBe('true');
  expect(await page.getByTestId('return-unit-unit-a').getAttribute('aria-pressed')).toBe('false');
  // Away from the buttons, so that the picture shows the picked unit and not the hovered one.
  await page.mouse.move(0, 0);
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}return-units-fr.png` });
  await chooseLanguage(page, 'English');
  await page.getByTestId('return-unit-unit-b').waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}return-units-en.png` });
  await chooseLanguage(page, 'Français');
  await page.getByTestId('return-abandon').click();
  expect(pageErrors).toEqual([]);
});

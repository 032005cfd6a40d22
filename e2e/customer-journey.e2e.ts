import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import Database from 'better-sqlite3';
import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { callFromPage, openDrawer, scannableArticles, scanOntoTicket } from './support/till-page.ts';
import { chooseLanguage, tillInFrenchAtCounter, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

const COMPANY = 'Vélos Rhein GmbH';
const EMAIL = 'einkauf@velos-rhein.example';

async function openCustomer(page: Page, search: string, name = COMPANY) {
  await page.getByTestId('rail-clients').click();
  await page.getByTestId('customers-list').waitFor();
  await page.getByTestId('customers-search').fill(search);
  await expect.poll(() => page.getByTestId('customer-row').count()).toBe(1);
  await page.getByTestId('customer-row').filter({ hasText: name }).click();
  await page.getByTestId('customer-sheet').waitFor();
}

test('a company customer from its creation to its erasure: sold to with an intra-EU exemption and an e-mailed receipt, a gift card reserved to it, found, segmented, anonymised', { timeout: 240_000 }, async () => {
  const { page, pageErrors } = await tillInFrenchAtCounter(suite, '#/till');
  const db = new Database(join(suite.standin.dataDir, 'standin.sqlite'), { readonly: true });
  try {
    await openDrawer(page);

    // A German company, created from the ticket's picker, with its VAT number and an address for its receipts and offers.
    await page.getByTestId('ticket-customer-pick').click();
    await page.getByTestId('customer-picker-search').fill(COMPANY);
    await page.getByTestId('customer-picker-create-company').click();
    await page.getByTestId('customer-form').waitFor();
    expect(await page.getByTestId('customer-company_name').inputValue()).toBe(COMPANY);
    await page.getByTestId('customer-vat_number').fill('DE 136 695 976');
    await page.getByTestId('customer-email').fill(EMAIL);
    await page.getByTestId('customer-billing-line1').fill('Rheinstraße 4');
    await page.getByTestId('customer-billing-postal').fill('79539');
    await page.getByTestId('customer-billing-city').fill('Lörrach');
    await page.getByTestId('customer-billing-country').click();
    await page.getByRole('option', { name: 'Allemagne' }).click();
    await page.getByTestId('customer-email-consent').check();
    const created = page.waitForResponse((response) => response.request().method() === 'POST' && new URL(response.url()).pathname === '/customers');
    await page.getByTestId('customer-form-save').click();
    const customerId = ((await (await created).json()) as { id: string }).id;
    await page.getByTestId('ticket-customer').getByText(COMPANY).waitFor();
    await page.getByTestId('ticket-customer-remove').click();

    // Sold to from its sheet: delivered within the EU, its VAT number checked by itself, so before tax.
    await openCustomer(page, 'Rhein');
    await page.getByTestId('customer-sell').click();
    await page.getByTestId('ticket-customer').getByText(COMPANY).waitFor();
    const [article] = await scannableArticles(page, suite.standin.url);
    await scanOntoTicket(page, [article!]);
    const taxedTotal = await page.getByTestId('ticket-total').textContent();
    await page.getByTestId('ticket-vat-treatment').click();
    await page.getByRole('option', { name: 'Livraison intracommunautaire' }).click();
    await page.getByTestId('ticket-total').filter({ hasNotText: taxedTotal! }).waitFor();
    await page.getByTestId('ticket-vat-refusal').waitFor({ state: 'detached' });
    await page.getByTestId('pay').click();
    await page.getByTestId('tender-card').click();
    const recorded = page.waitForResponse((response) => response.request().method() === 'POST' && new URL(response.url()).pathname === '/sales');
    await page.getByTestId('record-sale').click();
    const sale = (await (await recorded).json()) as { id: string };
    expect(db.prepare('SELECT treatment FROM sale_vat WHERE sale_id = ?').get(sale.id)).toEqual({ treatment: 'eu_b2b_goods' });

    // The receipt goes to the customer's own address.
    await page.getByTestId('receipt-delivery').waitFor();
    await page.getByTestId('receipt-mode-email').click();
    await page.getByTestId('receipt-email').filter({ hasText: EMAIL }).waitFor();
    await page.getByTestId('receipt-email-send-known').click();
    await expect
      .poll(async () => (await callFromPage<{ recipient: string }[]>(page, suite.standin.url, `/sales/${sale.id}/receipt/email`)).body.map((send) => send.recipient))
      .toEqual([EMAIL]);
    await page.getByTestId('new-sale').click();

    // A gift card reserved to it, sold to it from its sheet.
    await openCustomer(page, 'Rhein');
    await page.getByTestId('customer-sell').click();
    await page.getByTestId('ticket-customer').getByText(COMPANY).waitFor();
    await page.getByTestId('gift-card-tile').click();
    await page.getByTestId('gift-card-quick-5000').click();
    await page.getByTestId('gift-card-customer-pick').click();
    await page.getByTestId('customer-picker-search').fill('Rhein');
    await page.getByTestId(`customer-pick-${customerId}`).click();
    await page.getByTestId('gift-card-customer').filter({ hasText: COMPANY }).waitFor();
    await page.waitForTimeout(300);
    await page.screenshot({ path: `${artifacts}customer-journey-gift-card-fr.png` });
    await page.getByTestId('gift-card-add').click();
    await page.getByTestId('ticket-line-reserved-to').filter({ hasText: `Au nom de ${COMPANY}` }).waitFor();
    await page.getByTestId('pay').click();
    await page.getByTestId('tender-cash').click();
    await page.getByTestId('record-sale').click();
    await page.getByTestId('issued-gift-card-reserved-to').filter({ hasText: COMPANY }).waitFor();
    expect(db.prepare("SELECT count(*) AS cards FROM stored_values WHERE kind = 'gift_card' AND customer_id = ? AND balance_cents = 5000").get(customerId)).toEqual({ cards: 1 });
    await page.getByTestId('new-sale').click();

    // Found in the list; its sheet lists both purchases.
    for (const [language, name] of [['fr', 'Français'], ['en', 'English']] as const) {
      await chooseLanguage(page, name);
      await openCustomer(page, 'rhein');
      await expect.poll(() => page.getByTestId('customer-history-row').count()).toBe(2);
      await page.getByTestId('customer-figures').waitFor();
      expect(await page.getByTestId('customer-sell').isVisible()).toBe(true);
      await page.getByTestId('customer-history-table').scrollIntoViewIfNeeded();
      await page.waitForTimeout(400);
      await page.screenshot({ path: `${artifacts}customer-journey-sheet-${language}.png` });
    }
    await chooseLanguage(page, 'Français');

    // A purchase opened from the sheet offers what the journal's drawer offers, the refund first.
    await page.getByTestId('customer-history-row').last().click();
    const panel = page.getByTestId('sale-panel');
    await panel.getByTestId('sale-drawer-total').waitFor();
    await panel.getByTestId('sale-refund').waitFor();
    await page.waitForTimeout(300);
    await page.screenshot({ path: `${artifacts}customer-journey-sale-panel-fr.png` });
    await page.keyboard.press('Escape');
    await panel.waitFor({ state: 'detached' });

    // The demo customer who rents: her bookings tab lists the rental orders booked in her name.
    await openCustomer(page, 'Julie', 'Julie Bernard');
    await page.getByTestId('customer-tab-bookings').click();
    await expect.poll(() => page.getByTestId('customer-history-row').count()).toBe(2);
    expect(await page.getByTestId('customer-history-row').first().textContent()).toContain('LOC-0001');
    await page.getByTestId('customer-history-table').scrollIntoViewIfNeeded();
    await page.waitForTimeout(300);
    await page.screenshot({ path: `${artifacts}customer-journey-bookings-fr.png` });

    // A segment of those who bought within 3 months counts it alone, and exports its e-mail.
    await page.evaluate(() => (window.location.hash = '#/customers/segments/new'));
    await page.getByTestId('segment-add').click();
    await page.getByTestId('segment-add-search').fill('acheté');
    await page.getByTestId('segment-pick-purchased_within').click();
    await page.getByTestId('segment-param-months').fill('3');
    await page.getByTestId('segment-figures').getByText(/^1 client/).waitFor();
    const [download] = await Promise.all([page.waitForEvent('download'), page.getByTestId('segment-export-email').click()]);
    const exported = readFileSync((await download.path())!, 'utf8');
    expect(exported).toContain(EMAIL);
    expect(exported.trim().split(/\r?\n/)).toHaveLength(2);

    // Erased: the sheet keeps nothing personal.
    await openCustomer(page, 'Rhein');
    await page.getByTestId('customer-anonymize').click();
    await page.getByTestId('customer-anonymize-confirm').click();
    await page.getByTestId('customers-list').waitFor();
    await page.evaluate((id) => (window.location.hash = `#/customers/${encodeURIComponent(id)}`), customerId);
    await page.getByTestId('customer-sheet-name').filter({ hasText: 'Client anonymisé' }).waitFor();
    expect(await page.getByTestId('customer-details').count()).toBe(0);
    expect(await page.getByTestId('customer-figures').count()).toBe(0);
    expect(await page.getByTestId('customer-sell').count()).toBe(0);
    expect(await page.getByTestId('customer-sheet').textContent()).not.toContain('Rhein');
    expect(pageErrors).toEqual([]);
  } finally {
    db.close();
  }
});

import Database from 'better-sqlite3';
import { mkdirSync, readFileSync } from 'node:fs';
import { randomUUID } from 'node:crypto';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { editBehindTheService } from '../standin/src/testing/sealed-rows.ts';
import { adoptRegister, chooseLanguage, freshTill, signInAndPickShop, standinCaller, tillInFrenchAtCounter, tillSuite } from './support/till-suite.ts';
import { adoptWorkshopTill } from './support/workshop-sale.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

const call = standinCaller(suite);

test('the counter tab shows this month’s sales with their margin, switches to HT and drills into a week, in French and German', async () => {
  // The workshop till sells two tubes and a lock today.
  const token = await suite.standin.signIn();
  const { register: atelierToken } = await adoptWorkshopTill(call, token);
  await call('/sessions/open', token, { body: { opening_float_cents: 0 }, register: atelierToken });
  const tube = await call<{ id: string }>('/products', token, { body: { type: 'consumable', name: 'Chambre à air', price_cents: 1200, vat_rate: 20, purchase_price_cents: 400 } });
  const lock = await call<{ id: string }>('/products', token, { body: { type: 'consumable', name: 'Antivol', price_cents: 3600, vat_rate: 20 } });
  const sell = (productId: string, quantity: number, unit: number) =>
    call('/sales', token, {
      register: atelierToken,
      body: { lines: [{ product_id: productId, product_name: 'Article', quantity, unit_ttc_cents: unit, vat_rate: 20 }], payments: [{ method: 'card', amount_cents: quantity * unit }], idempotency_key: randomUUID() },
    });
  await sell(tube.id, 2, 1200);
  await sell(lock.id, 1, 3600);

  const { page, pageErrors } = await freshTill(suite, '#/statistics');
  await page.setViewportSize({ width: 1024, height: 768 });
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Comptoir');
  await page.evaluate(() => (window.location.hash = '#/statistics'));
  const revenue = page.getByTestId('kpi-revenue');
  await revenue.filter({ hasText: '60,00' }).waitFor();
  await page.getByTestId('kpi-margin').filter({ hasText: 'Prix d’achat connu pour 40' }).waitFor();
  await page.screenshot({ path: `${artifacts}statistics-counter-fr.png` });
  await page.getByTestId('register-activity').filter({ hasText: 'Atelier' }).waitFor();
  await page.getByTestId('breakdown').filter({ hasText: 'Non classé' }).waitFor();
  await page.getByTestId('chapter-products').scrollIntoViewIfNeeded();
  await page.screenshot({ path: `${artifacts}statistics-counter-products-fr.png` });
  await page.getByTestId('chapter-traffic').scrollIntoViewIfNeeded();
  await page.screenshot({ path: `${artifacts}statistics-counter-traffic-fr.png` });
  await page.getByTestId('profitability').scrollIntoViewIfNeeded();
  await page.screenshot({ path: `${artifacts}statistics-counter-profitability-fr.png` });
  await page.getByTestId('funnel').filter({ hasText: '60,00' }).scrollIntoViewIfNeeded();
  await page.screenshot({ path: `${artifacts}statistics-counter-payments-fr.png` });
  await page.getByTestId('price-rules-applied').scrollIntoViewIfNeeded();
  await page.screenshot({ path: `${artifacts}statistics-counter-leakage-fr.png` });

  await page.getByTestId('stats-basis-ht').click();
  await revenue.filter({ hasText: '50,00' }).waitFor();
  const drillable = page.locator('[data-testid="revenue-bucket"][role="button"]');
  if ((await drillable.count()) > 0) {
    await drillable.last().click();
    await page.getByTestId('stats-updating').waitFor({ state: 'detached' });
    await revenue.filter({ hasText: '50,00' }).waitFor();
  }

  await chooseLanguage(page, 'Deutsch');
  await page.getByText('Umsatz netto nach Erstattungen').waitFor();
  await page.screenshot({ path: `${artifacts}statistics-counter-de.png` });
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

test('this month reads against the same days last year with its variations, down to a day; an operator limited to 30 days sees no margin and no last year', async () => {
  // The lock sold by the first test is moved a year back: this month keeps the tubes (24.00), the same days last year hold the lock (36.00).
  const db = new Database(join(suite.standin.dataDir, 'standin.sqlite'));
  editBehindTheService(db, ['journal_entries'], () => {
    db.prepare(
      `UPDATE journal_entries SET occurred_at = strftime('%Y-%m-%dT%H:%M:%fZ', occurred_at, '-1 year')
        WHERE entry_type = 'sale' AND json_extract(payload, '$.total_ttc_cents') = 3600`,
    ).run();
  });
  // Léa may read the statistics, over her 30 days only, without purchase prices.
  const lea = db.prepare("SELECT m.user_id, m.permissions FROM memberships m JOIN users u ON u.id = m.user_id WHERE u.first_name = 'Léa'").get() as { user_id: string; permissions: string };
  db.prepare('UPDATE memberships SET permissions = ?, stats_scope_days = 30 WHERE user_id = ?').run(JSON.stringify({ ...JSON.parse(lea.permissions), can_view_stats: true }), lea.user_id);
  db.close();

  const { page, pageErrors } = await freshTill(suite, '#/statistics');
  await page.setViewportSize({ width: 1024, height: 768 });
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Comptoir');
  await page.evaluate(() => (window.location.hash = '#/statistics'));
  const revenue = page.getByTestId('kpi-revenue');
  await revenue.filter({ hasText: '24,00' }).filter({ hasText: '\u2212 33,3' }).waitFor();
  await page.getByTestId('kpi-basket').filter({ hasText: '\u2212 33,3' }).waitFor();
  expect(await page.getByTestId('kpi-tickets').getByTestId('stats-variation').count()).toBe(0);

  // Down to today by its week, then its day: still against the same day last year (in German, as the owner left it).
  while ((await page.locator('[data-testid="revenue-bucket"][role="button"]').count()) > 0) {
    const before = await page.getByTestId('revenue-bucket').count();
    await page.locator('[data-testid="revenue-bucket"][role="button"]').last().click();
    await expect.poll(() => page.getByTestId('revenue-bucket').count()).not.toBe(before);
  }
  await revenue.filter({ hasText: '24,00' }).filter({ hasText: '\u2212 33,3' }).waitFor();
  await page.getByTestId('stats-basis-ht').click();
  await revenue.filter({ hasText: '20,00' }).filter({ hasText: '\u2212 33,3' }).waitFor();
  await page.screenshot({ path: `${artifacts}statistics-counter-day-de.png` });
  // The demo shop runs a workshop: its tab says what it will show once repairs are recorded.
  await page.getByTestId('stats-tab-atelier').click();
  await page.getByTestId('stats-not-recorded').waitFor();
  await page.screenshot({ path: `${artifacts}statistics-workshop-de.png` });
  await page.getByTestId('stats-tab-comptoir').click();

  // Léa takes the till: her figures hold no margin, and last year is beyond her reach.
  await page.getByTestId('lock-till').click();
  await page.getByTestId('lock-dialog').waitFor();
  await page.keyboard.type(suite.standin.pin);
  await page.getByTestId('top-bar').filter({ hasText: 'Léa M.' }).waitFor();
  await page.evaluate(() => (window.location.hash = '#/statistics'));
  await revenue.filter({ hasText: '24,00' }).waitFor();
  expect([await page.getByTestId('kpi-margin').count(), await page.getByTestId('profitability').count()]).toEqual([0, 0]);
  await page.getByTestId('period-button').click();
  await page.getByRole('button', { name: 'L’an dernier' }).click();
  await page.getByTestId('stats-scope-refused').waitFor();
  await page.screenshot({ path: `${artifacts}statistics-scope-fr.png` });
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

/** Chooses a report in the toolbar's export menu and answers the file saved, with its name. */
async function exportReport(page: Page, report: string): Promise<{ name: string; bytes: Buffer }> {
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByTestId(`stats-export-${report}`).click()]);
  return { name: download.suggestedFilename(), bytes: readFileSync((await download.path())!) };
}

test('the owner exports a report from the toolbar’s menu: a spreadsheet file in the interface’s language, named after its period', async () => {
  const { page, pageErrors } = await tillInFrenchAtCounter(suite, '#/statistics');
  await page.evaluate(() => (window.location.hash = '#/statistics'));
  await page.getByTestId('kpi-revenue').filter({ hasText: '24,00' }).waitFor();
  const { from, to } = await page.evaluate(() => {
    const day = (date: Date) => date.toLocaleDateString('sv-SE', { timeZone: 'Europe/Paris' });
    const today = new Date();
    return { from: `${day(today).slice(0, 8)}01`, to: day(today) };
  });

  await page.getByTestId('stats-export').click();
  await page.getByTestId('stats-export-menu').waitFor();
  await page.screenshot({ path: `${artifacts}statistics-export-menu-fr.png` });
  const products = await exportReport(page, 'product');
  expect(products.name).toBe(`statistiques-ventes-par-article_${from}_${to}.csv`);
  expect([...products.bytes.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
  const lines = products.bytes.subarray(3).toString('utf8').split('\r\n');
  expect(lines[0]).toBe('Article;Quantité;Ventes TTC (€);Ventes HT (€);Marge HT (€);Taux de marge (%);Ventes avec prix d’achat HT (€)');
  expect(lines).toContain('Chambre à air;2;24,00;20,00;12,00;60;20,00');

  await chooseLanguage(page, 'English');
  await page.getByTestId('stats-export').click();
  await page.getByTestId('stats-export-menu').waitFor();
  await page.screenshot({ path: `${artifacts}statistics-export-menu-en.png` });
  const registers = await exportReport(page, 'registers');
  expect(registers.name).toBe(`statistics-activity-by-register_${from}_${to}.csv`);
  const rows = registers.bytes.subarray(3).toString('utf8').split('\r\n');
  expect(rows[0]).toBe('Register,Tickets,Taken incl. VAT (€),Average basket incl. VAT (€),Share (%)');
  expect(rows).toContain('Atelier,1,24.00,24.00,100');
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

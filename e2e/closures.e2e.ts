import { randomUUID } from 'node:crypto';
import { mkdirSync } from 'node:fs';
import { expect, test } from 'vitest';
import { chooseLanguage, tillInFrenchAtCounter, tillSuite } from './support/till-suite.ts';
import { saleAtTheWorkshop } from './support/workshop-sale.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('a day with a sale and a cash movement is closed from the journal rail; its Z report opens and saves as its PDF', async () => {
  const { page, pageErrors } = await tillInFrenchAtCounter(suite, '#/journal');

  // The workshop till sells a 35,00 € helmet in cash and takes 20,00 € into its drawer.
  const { call, token, register } = await saleAtTheWorkshop(suite, { article: { name: 'Casque', price_cents: 3500 }, opening_float_cents: 10_000 });
  await call('/cash-movements', token, { register, body: { direction: 'in', amount_cents: 2000, category: 'bank', idempotency_key: randomUUID() } });

  const panel = page.getByTestId('daily-closure-panel');
  await panel.getByText('35,00').first().waitFor();
  const close = panel.getByTestId('daily-closure-close');
  await expect.poll(() => close.isEnabled()).toBe(true);
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}closure-panel-fr.png` });
  await close.click();
  const confirm = page.getByTestId('closure-confirm');
  await confirm.getByText(/Ticket Z n°000001 · 1 ticket · 35,00/).waitFor();
  await confirm.getByText(/Une caisse est encore ouverte/).waitFor();
  await page.screenshot({ path: `${artifacts}closure-confirm-fr.png` });
  await page.getByTestId('closure-confirm-go').click();
  await panel.getByText('Journée clôturée ✓').waitFor();

  await panel.getByTestId('daily-closure-last').click();
  const report = page.getByTestId('closure-report');
  await report.getByTestId('closure-report-seal').waitFor();
  await report.getByText(/Z n°000001 ·/).first().waitFor();
  expect(await report.getByTestId('closure-report-previous').isDisabled()).toBe(true);
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}closure-report-fr.png` });
  // The day's detail: the workshop's drawer, still open, and the one sale.
  await report.getByTestId('closure-report-drawers').getByText('Atelier').waitFor();
  expect(await report.getByTestId('closure-report-ticket').count()).toBe(1);
  await report.getByTestId('closure-report-tickets').scrollIntoViewIfNeeded();
  await page.screenshot({ path: `${artifacts}closure-report-detail-fr.png` });
  const download = page.waitForEvent('download');
  await report.getByTestId('closure-pdf').click();
  expect((await download).suggestedFilename()).toMatch(/\.pdf$/);

  await page.keyboard.press('Escape');
  await page.getByTestId('closures-screen').waitFor();
  await page.getByTestId('closures-row').filter({ hasText: 'Z n°000001' }).waitFor();
  await page.screenshot({ path: `${artifacts}closures-fr.png` });
  await page.getByTestId('closures-search').fill('mars');
  await page.getByTestId('closures-row').first().waitFor({ state: 'detached' });
  await page.getByTestId('closures-search').fill('');
  // The day's Z is in the technical events, reached from the daily scope.
  await page.getByTestId('closures-technical-events').click();
  await page.getByTestId('technical-event-row').filter({ hasText: 'Clôture scellée' }).filter({ hasText: 'Z n°1' }).waitFor();
  await page.screenshot({ path: `${artifacts}closures-technical-events-fr.png` });
  await page.getByTestId('closures-back').click();
  await page.getByTestId('closures-scope-monthly').click();
  await page.getByTestId('closures-seal').waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}closures-monthly-fr.png` });

  await chooseLanguage(page, 'English');
  await page.getByTestId('closures-scope-daily').click();
  await page.getByTestId('closures-row').filter({ hasText: 'Z no. 000001' }).waitFor();
  await page.screenshot({ path: `${artifacts}closures-en.png` });
  await page.getByTestId('closures-live').click();
  await page.getByTestId('closure-report').getByText('Current day · provisional figures').waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}closure-live-en.png` });
  await page.keyboard.press('Escape');

  // The owner's schedule: the closing hour set before the sale, with the shop's time zone.
  await page.evaluate(() => (window.location.hash = '#/settings/closure'));
  await page.getByTestId('closure-schedule').getByText(/Europe\/Paris/).waitFor();
  await page.screenshot({ path: `${artifacts}closure-settings-en.png` });
  await chooseLanguage(page, 'Français');
  await page.getByTestId('closure-schedule-hour').filter({ hasText: '00 h 00' }).waitFor();
  await page.screenshot({ path: `${artifacts}closure-settings-fr.png` });
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

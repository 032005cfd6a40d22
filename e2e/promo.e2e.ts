import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import Database from 'better-sqlite3';
import { expect, test } from 'vitest';
import { callFromPage, type ListedArticle, payByCard, scannableArticles, scanOntoTicket, tillWithOpenDrawer } from './support/till-page.ts';
import { adoptRegister, chooseLanguage, freshTill, signInAndPickShop, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

const euros = (cents: number) => `${(cents / 100).toFixed(2).replace('.', ',')}\u202f€`;

test('a promo code applied at the till; an article removed takes the cart below its minimum: payment is blocked with the shortfall; the code removed, the menu refuses it until the cart is made up; the service records the code’s reduction', async () => {
  const { page, pageErrors, sessionId } = await tillWithOpenDrawer(suite);
  const [first, second] = await scannableArticles(page, suite.standin.url);
  expect(second).toBeDefined();
  const listed = (await callFromPage<ListedArticle[]>(page, suite.standin.url, '/products')).body;
  const priceOf = (id: string) => listed.find((article) => article.id === id)!.price_cents!;
  // Both articles reach the minimum; the first alone lacks half of the second's price.
  const minCents = priceOf(first!.id) + Math.ceil(priceOf(second!.id) / 2);
  const shop = await page.evaluate(() => JSON.parse(atob(sessionStorage.getItem('jwt')!.split('.')[1]!)).establishmentId as string);
  const created = await callFromPage<{ id: string }>(page, suite.standin.url, `/establishments/${shop}/promo-codes`, {
    code: 'ETE-2026', valid_from: '2000-01-01', valid_until: '2099-12-31', discount_percent: 10, min_cart_cents: minCents,
  });
  expect(created.status).toBe(201);

  await scanOntoTicket(page, [first!, second!]);
  await page.getByTestId('ticket-promo-open').click();
  await page.getByTestId('ticket-promo-choice-ETE-2026').waitFor();
  // The menu open on the smallest screen still leaves the pay button in view.
  await page.setViewportSize({ width: 1024, height: 768 });
  const pay = await page.getByTestId('pay').boundingBox();
  expect(pay!.y + pay!.height).toBeLessThanOrEqual(768);
  await page.screenshot({ path: `${artifacts}ticket-promo-menu-fr.png` });
  await page.getByTestId('ticket-promo-apply-ETE-2026').click();
  await page.getByTestId('ticket-promo-amount').waitFor();
  expect(await page.getByTestId('pay').isDisabled()).toBe(false);

  const lineOf = (name: string) => page.getByTestId('ticket-line').filter({ hasText: name });
  await lineOf(second!.name).getByRole('button', { name: 'Retirer un' }).click();
  await lineOf(second!.name).waitFor({ state: 'detached' });
  const missing = euros(minCents - priceOf(first!.id));
  const warning = page.getByTestId('ticket-promo-below-minimum');
  expect(await warning.textContent()).toBe(`Le panier est passé sous le minimum de ce code (${euros(minCents)}) - il manque ${missing}. Retirez le code ou complétez le panier.`);
  expect(await page.getByTestId('pay').isDisabled()).toBe(true);
  expect(await page.getByTestId('pay-blocked').textContent()).toContain(missing);
  await page.screenshot({ path: `${artifacts}ticket-promo-below-minimum-fr.png` });

  // Removed, the code no longer holds the payment; offered again, the menu says what the cart lacks and refuses it.
  await page.getByTestId('ticket-promo-remove').click();
  expect(await page.getByTestId('pay').isDisabled()).toBe(false);
  await page.getByTestId('ticket-promo-open').click();
  const choice = page.getByTestId('ticket-promo-choice-ETE-2026');
  expect(await choice.textContent()).toContain(`Panier minimum ${euros(minCents)} - il manque ${missing}`);
  expect(await page.getByTestId('ticket-promo-apply-ETE-2026').isDisabled()).toBe(true);
  await page.getByTestId('ticket-promo-cancel').click();

  // The cart made up again, the code applies and the sale goes through with it.
  await scanOntoTicket(page, [second!]);
  await page.getByTestId('ticket-promo-open').click();
  await page.getByTestId('ticket-promo-apply-ETE-2026').click();
  await page.getByTestId('ticket-promo-amount').waitFor();
  await payByCard(page);

  // The same warning in English, for its screenshot.
  await page.getByTestId('new-sale').click();
  await chooseLanguage(page, 'English');
  await scanOntoTicket(page, [first!, second!]);
  await page.getByTestId('ticket-promo-open').click();
  await page.getByTestId('ticket-promo-apply-ETE-2026').click();
  await lineOf(second!.name).getByRole('button', { name: 'Remove one' }).click();
  await warning.filter({ hasText: 'The cart has fallen below this code’s minimum' }).waitFor();
  await page.screenshot({ path: `${artifacts}ticket-promo-below-minimum-en.png` });
  await chooseLanguage(page, 'Français');

  const db = new Database(join(suite.standin.dataDir, 'standin.sqlite'), { readonly: true });
  try {
    const sale = db.prepare('SELECT id, adjustments FROM sales WHERE cash_session_id = ?').get(sessionId) as { id: string; adjustments: string };
    expect(JSON.parse(sale.adjustments)).toEqual([expect.objectContaining({ kind: 'promo_code', promo_code_id: created.body.id, percent: 10 })]);
    expect(db.prepare('SELECT uses_count FROM promo_codes WHERE id = ?').get(created.body.id)).toEqual({ uses_count: 1 });
  } finally {
    db.close();
  }
  expect(pageErrors).toEqual([]);
});

test('the owner creates a code whose typed name is normalised, saved with the page’s save bar; a taken name is refused; the code is archived and unarchived', async () => {
  const { page, pageErrors } = await freshTill(suite, '#/settings/promotions');
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Comptoir');
  await page.getByTestId('promo-immutable').waitFor();
  await page.getByTestId('promo-new').click();
  await page.getByTestId('promo-code-name').pressSequentially('noël 2026');
  expect(await page.getByTestId('promo-code-name').inputValue()).toBe('NOEL-2026');
  await page.getByTestId('promo-kind-amount').click();
  await page.getByTestId('promo-value').fill('5');
  await page.getByTestId('promo-min-cart').fill('30');
  await page.getByTestId('promo-max-uses').fill('100');
  // On the smallest screen the save bar stays in view under the form.
  await page.setViewportSize({ width: 1024, height: 768 });
  const save = await page.getByTestId('settings-save-bar-save').boundingBox();
  expect(save!.y + save!.height).toBeLessThanOrEqual(768);
  await page.screenshot({ path: `${artifacts}settings-promo-create-fr.png` });
  await page.getByTestId('settings-save-bar-save').click();
  const card = page.getByTestId('promo-code-NOEL-2026');
  await card.waitFor();
  await page.getByTestId('settings-save-bar').waitFor({ state: 'detached' });
  expect(await card.getByTestId('promo-status').textContent()).toBe('Actif');

  // The same name again is refused with the service's reason, and the form stays as typed.
  await page.getByTestId('promo-new').click();
  await page.getByTestId('promo-code-name').fill('NOEL-2026');
  await page.getByTestId('promo-value').fill('10');
  await page.getByTestId('settings-save-bar-save').click();
  expect(await page.getByTestId('promo-create-failed').textContent()).toBe('Ce nom de code existe déjà. Un code archivé garde son nom : choisissez-en un autre.');
  await page.getByTestId('settings-save-bar-discard').click();
  await page.getByTestId('promo-create').waitFor({ state: 'detached' });

  await card.getByTestId('promo-archive').click();
  await card.waitFor({ state: 'detached' });
  await page.getByTestId('promo-filter-archived').click();
  await card.getByTestId('promo-unarchive').click();
  await card.waitFor({ state: 'detached' });
  await page.getByTestId('promo-filter-all').click();
  await card.getByTestId('promo-archive').waitFor();
  // The new code opened on its usage, still empty.
  expect(await card.getByTestId('promo-usage-summary').textContent()).toBe('Ventes : 0 · réduction accordée : 0,00\u202f€');
  await page.screenshot({ path: `${artifacts}settings-promo-fr.png` });
  await chooseLanguage(page, 'English');
  await card.getByTestId('promo-status').filter({ hasText: 'Active' }).waitFor();
  await page.screenshot({ path: `${artifacts}settings-promo-en.png` });
  await chooseLanguage(page, 'Français');
  expect(pageErrors).toEqual([]);
});

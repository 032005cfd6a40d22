import { mkdirSync } from 'node:fs';
import { expect, test } from 'vitest';
import { randomUUID } from 'node:crypto';
import { callFromPage, sellFirstArticleByCard, tillAtCounter, tillWithOpenDrawer } from './support/till-page.ts';
import { chooseLanguage, standinCaller, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const call = standinCaller(suite);
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('a card sale is split with cash in place from the journal, then regularised by the owner after the day’s closure', async () => {
  const { page, pageErrors } = await tillWithOpenDrawer(suite);
  await page.setViewportSize({ width: 1024, height: 768 });
  await sellFirstArticleByCard(page, suite.standin.url);
  await page.getByTestId('new-sale').click();

  await page.getByTestId('rail-journal').click();
  const rows = page.getByTestId('journal-row');
  await rows.filter({ hasText: 'Vente' }).click();
  const drawer = page.getByTestId('sale-drawer');
  await drawer.getByTestId('sale-drawer-payment').filter({ hasText: 'Carte' }).waitFor();

  // The language is chosen with the drawer closed: it covers the account menu.
  const inLanguage = async (name: string) => {
    await page.keyboard.press('Escape');
    await drawer.waitFor({ state: 'detached' });
    await chooseLanguage(page, name);
    await rows.filter({ hasText: name === 'English' ? 'Sale' : 'Vente' }).click();
  };
  const form = drawer.getByTestId('payment-correction-form');
  const splitInPlace = async () => {
    await drawer.getByTestId('sale-payments-correct').click();
    await form.getByTestId('payment-correction-amount-0').fill('1');
    await form.getByTestId('payment-correction-add').click();
    await form.getByTestId('payment-correction-remainder').filter({ hasText: '0,00' }).waitFor();
  };
  /** The owner moves all but `card` euros of the card onto cash. */
  const regularise = async (card: string) => {
    await drawer.getByTestId('sale-payments-regularise').click();
    await form.getByTestId('payment-correction-amount-0').fill(card);
    await form.getByTestId('payment-correction-remove-1').click();
    await form.getByTestId('payment-correction-add').click();
    await form.getByTestId('payment-correction-remainder').filter({ hasText: '0,00' }).waitFor();
  };
  const dialog = page.getByTestId('payment-regularisation');

  // In place: 1,00 € stays on the card, the rest goes to cash through "Ajouter un moyen".
  await splitInPlace();
  await form.getByTestId('payment-correction-reason').fill('Réglé en partie en espèces');
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}payment-correction-fr.png` });
  await inLanguage('English');
  await splitInPlace();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}payment-correction-en.png` });
  await form.getByTestId('payment-correction-submit').click();
  await form.waitFor({ state: 'detached' });
  await drawer.getByTestId('sale-drawer-payment').filter({ hasText: 'Cash' }).waitFor();

  // Once the day is closed, only a regularisation is offered, and it names the closure.
  const token = await suite.standin.signIn();
  const closure = await call<{ closure_number: number }>('/fiscal-closures/daily/close', token, { body: {} });
  await page.reload();
  await drawer.waitFor();
  expect(await drawer.getByTestId('sale-payments-correct').count()).toBe(0);
  await regularise('2');
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}payment-regularisation-en.png` });
  await form.getByTestId('payment-correction-regularise').click();
  await dialog.getByTestId('payment-regularisation-reason').fill('Wrong method keyed');
  await dialog.getByTestId('payment-regularisation-confirm').click();
  await dialog.getByText(`referring to Z no. ${String(closure.closure_number).padStart(6, '0')}`).waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}payment-regularisation-confirm-en.png` });
  await dialog.getByTestId('payment-regularisation-confirm').click();
  await dialog.waitFor({ state: 'detached' });
  await form.waitFor({ state: 'detached' });

  await inLanguage('Français');
  await regularise('3');
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}payment-regularisation-fr.png` });
  await form.getByTestId('payment-correction-regularise').click();
  await dialog.getByTestId('payment-regularisation-reason').fill('Erreur de moyen');
  await dialog.getByTestId('payment-regularisation-confirm').click();
  await dialog.getByText(`en référence au Z n°${String(closure.closure_number).padStart(6, '0')}`).waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}payment-regularisation-confirm-fr.png` });
  expect(pageErrors).toEqual([]);
});

test('a cash refund is moved in part onto the external terminal from its entry', async () => {
  const { page, pageErrors } = await tillAtCounter(suite);
  await page.setViewportSize({ width: 1024, height: 768 });
  const api = <T>(path: string, body?: unknown) => callFromPage<T>(page, suite.standin.url, path, body);
  const [article] = (await api<{ id: string; name: string; price_cents: number; vat_rate: number; for_sale?: boolean }[]>('/products')).body.filter((product) => product.price_cents > 0 && product.vat_rate !== null);
  const line = { product_id: article!.id, product_name: article!.name, quantity: 2, unit_ttc_cents: article!.price_cents, vat_rate: article!.vat_rate };
  const sold = await api<{ id: string }>('/sales', { lines: [line], payments: [{ method: 'card', amount_cents: 2 * article!.price_cents }], idempotency_key: randomUUID() });
  expect([sold.status, JSON.stringify(sold.body)]).toEqual([201, expect.any(String)]);
  const entry = await api<{ id: string }>(`/journal/by-sale/${sold.body.id}`);
  const record = await api<{ lines: { sale_line_id: string }[] }>(`/sales/${sold.body.id}`);
  const refunded = await api(`/sale/${entry.body.id}/refund`, { mode: 'cash_back', lines: [{ sale_line_id: record.body.lines[0]!.sale_line_id, quantity: 1 }], idempotency_key: randomUUID() });
  expect(refunded.status).toBe(201);

  await page.getByTestId('rail-journal').click();
  const rows = page.getByTestId('journal-row');
  const drawer = page.getByTestId('entry-drawer');
  const form = drawer.getByTestId('refund-legs-form');
  const split = async (refundLabel: string) => {
    await rows.filter({ hasText: refundLabel }).first().click();
    await drawer.getByTestId('refund-legs-correct').click();
    await form.getByTestId('refund-legs-amount-0').fill('1');
    await form.getByTestId('refund-legs-add').click();
    await form.getByTestId('refund-legs-remainder').filter({ hasText: '0,00' }).waitFor();
    await page.waitForTimeout(300);
  };
  await split('Remboursement');
  await page.screenshot({ path: `${artifacts}refund-leg-correction-fr.png` });
  await page.keyboard.press('Escape');
  await drawer.waitFor({ state: 'detached' });
  await chooseLanguage(page, 'English');
  await split('Refund');
  await page.screenshot({ path: `${artifacts}refund-leg-correction-en.png` });
  await form.getByTestId('refund-legs-submit').click();
  await form.waitFor({ state: 'detached' });
  await drawer.getByTestId('refund-entry-legs').getByText('On the external terminal').waitFor();

  // The correction's own entry shows the legs it replaced, struck, and those after.
  const openCorrection = async () => {
    await page.keyboard.press('Escape');
    await drawer.waitFor({ state: 'detached' });
    await rows.filter({ hasText: 'Correction' }).first().click();
    await drawer.getByTestId('correction-entry').locator('s').first().waitFor();
    await page.waitForTimeout(300);
  };
  await openCorrection();
  await expect.poll(() => drawer.getByTestId('correction-entry').textContent()).toContain('On the external terminal');
  await page.screenshot({ path: `${artifacts}refund-leg-correction-entry-en.png` });
  await page.keyboard.press('Escape');
  await drawer.waitFor({ state: 'detached' });
  await chooseLanguage(page, 'Français');
  await page.getByTestId('rail-journal').click();
  await openCorrection();
  await expect.poll(() => drawer.getByTestId('correction-entry').textContent()).toContain('Sur le TPE externe');
  await page.screenshot({ path: `${artifacts}refund-leg-correction-entry-fr.png` });
  expect(pageErrors).toEqual([]);
});

import { randomUUID } from 'node:crypto';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import Database from 'better-sqlite3';
import type { ViteDevServer } from 'vite';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startDevServer } from './support/dev-server.ts';
import { adoptRegister, freshTill, signInAndPickShop, standinCaller, tillSuite } from './support/till-suite.ts';
import { adoptWorkshopTill } from './support/workshop-sale.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

const call = standinCaller(suite);

interface Template {
  kind: string;
  enabled?: boolean;
  paragraphs?: Record<string, string>;
}

test('the shop’s receipt text: a link is refused and stays held, a plain text is saved, a switch applies at once', async () => {
  const { page, pageErrors } = await freshTill(suite, '#/settings/customer-messages');
  // Screenshots without transitions half-way.
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Comptoir');
  const receipt = page.getByTestId('template-row-receipt');
  await receipt.getByTestId('template-summary-receipt').waitFor();
  await page.screenshot({ path: `${artifacts}customer-messages-fr.png` });

  await receipt.getByTestId('template-edit-receipt').click();
  const dialog = page.getByTestId('template-text-dialog');
  await dialog.getByTestId('template-text').fill('Merci de votre visite ! Retrouvez-nous sur www.cycles-demo.fr');
  await dialog.screenshot({ path: `${artifacts}customer-messages-dialog-fr.png` });
  await dialog.getByTestId('template-text-done').click();
  await page.getByTestId('settings-save-bar-save').click();
  await receipt.getByTestId('template-error-receipt').filter({ hasText: 'Le texte ne peut contenir ni lien ni adresse e-mail.' }).waitFor();
  await receipt.getByTestId('template-edit-receipt').click();
  expect(await dialog.getByTestId('template-text').inputValue()).toBe('Merci de votre visite ! Retrouvez-nous sur www.cycles-demo.fr');

  await dialog.getByTestId('template-text').fill('  Merci de votre visite, à bientôt !  ');
  await dialog.getByTestId('template-text-done').click();
  await page.getByTestId('settings-save-bar-save').click();
  await page.getByTestId('settings-save-bar').waitFor({ state: 'detached' });
  await receipt.getByTestId('template-summary-receipt').filter({ hasText: 'Texte en : Français' }).waitFor();

  await page.getByTestId('template-switch-invoice').click();
  await page.getByTestId('template-row-invoice').locator('[data-testid="template-edit-invoice"]:disabled').waitFor();
  const token = await suite.standin.signIn();
  const items = await call<Template[]>('/customer-messages', token);
  expect(items.find((item) => item.kind === 'receipt')?.paragraphs).toEqual({ fr: 'Merci de votre visite, à bientôt !' });
  expect(items.find((item) => item.kind === 'invoice')?.enabled).toBe(false);

  await page.getByTestId('account-open').click();
  await page.getByTestId('account-language').click();
  await page.getByRole('option', { name: 'English' }).click();
  await page.keyboard.press('Escape');
  await receipt.filter({ hasText: 'When you e-mail a receipt' }).waitFor();
  await page.screenshot({ path: `${artifacts}customer-messages-en.png` });
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

/** A sale of one catalogue article to the demo customer reachable by e-mail, rung up on the workshop's register. */
async function saleToJulie(token: string): Promise<string> {
  const { register } = await adoptWorkshopTill(call, token);
  await call('/sessions/open', token, { body: { opening_float_cents: 0 }, register }).catch(() => undefined);
  const db = new Database(join(suite.standin.dataDir, 'standin.sqlite'), { readonly: true });
  const article = (() => {
    try {
      return db.prepare('SELECT id, name, price_cents, vat_rate FROM products WHERE price_cents > 0 ORDER BY name LIMIT 1').get() as { id: string; name: string; price_cents: number; vat_rate: number };
    } finally {
      db.close();
    }
  })();
  const customers = await call<{ id: string; email?: string | null }[] | { items: { id: string; email?: string | null }[] }>('/customers', token);
  const julie = (Array.isArray(customers) ? customers : customers.items).find((customer) => customer.email === 'julie.bernard@example.com')!;
  const sale = await call<{ id: string }>('/sales', token, {
    register,
    body: {
      lines: [{ product_id: article.id, product_name: article.name, quantity: 1, unit_ttc_cents: article.price_cents, vat_rate: article.vat_rate }],
      payments: [{ method: 'cash', amount_cents: article.price_cents, received_cents: article.price_cents }],
      customer_id: julie.id,
      idempotency_key: randomUUID(),
    },
  });
  return sale.id;
}

let dev: { server: ViteDevServer; origin: string } | undefined;
const apiBaseBefore = process.env.VITE_TARVO_API_BASE;
beforeAll(async () => {
  // The sheet's page is served by the development server, built against this suite's stand-in.
  process.env.VITE_TARVO_API_BASE = suite.standin.url;
  dev = await startDevServer();
}, 60_000);
afterAll(async () => {
  await dev?.server.close();
  if (apiBaseBefore === undefined) delete process.env.VITE_TARVO_API_BASE;
  else process.env.VITE_TARVO_API_BASE = apiBaseBefore;
});

test('a receipt reviewed in its sheet goes with the typed address and reads as sent once the outbox handed it over', async () => {
  const token = await suite.standin.signIn();
  const saleId = await saleToJulie(token);
  const context = await suite.browser.newContext({ viewport: { width: 1280, height: 860 }, reducedMotion: 'reduce' });
  // Only the page itself: the preview frame inside it is sandboxed and may not touch storage.
  await context.addInitScript((jwt) => window === window.top && sessionStorage.setItem('jwt', jwt), token);
  const page = await context.newPage();
  const pageErrors: Error[] = [];
  page.on('pageerror', (error) => pageErrors.push(error));

  for (const lang of ['en', 'fr']) {
    await page.goto(`${dev!.origin}/e2e/email-sheet/index.html?kind=receipt&id=${saleId}&lang=${lang}`);
    await page.waitForSelector('body[data-ready="true"]');
    await page.getByTestId('email-open').click();
    await page.getByTestId('email-sheet-recipient').waitFor();
    await page.getByTestId('email-sheet-preview-frame').waitFor();
    await page.screenshot({ path: `${artifacts}email-review-sheet-${lang}.png` });
  }

  const sheet = page.getByTestId('email-review-sheet');
  expect(await sheet.getByTestId('email-sheet-recipient').inputValue()).toBe('julie.bernard@example.com');
  // On a narrow window the sheet shows either the fields or the preview.
  await page.setViewportSize({ width: 820, height: 860 });
  await sheet.getByTestId('email-sheet-view-preview').click();
  await sheet.getByTestId('email-sheet-preview-frame').waitFor();
  expect(await sheet.getByTestId('email-sheet-subject').count()).toBe(0);
  await page.screenshot({ path: `${artifacts}email-review-sheet-narrow-fr.png` });
  await sheet.getByTestId('email-sheet-view-edit').click();
  await page.setViewportSize({ width: 1280, height: 860 });
  await sheet.getByTestId('email-sheet-view-edit').waitFor({ state: 'detached' });
  expect(await sheet.getByTestId('email-sheet-preview-frame').getAttribute('sandbox')).toBe('');
  expect(await sheet.getByTestId('email-sheet-send').textContent()).toBe('Envoyer sans modifier');
  await sheet.getByTestId('email-sheet-subject').fill('Votre ticket de caisse');
  await sheet.getByTestId('email-sheet-live-preview').filter({ hasText: 'Votre ticket de caisse' }).waitFor();
  await page.screenshot({ path: `${artifacts}email-review-sheet-edited-fr.png` });
  await sheet.getByTestId('email-sheet-recipient').fill('julie@atelier.example');
  await sheet.getByTestId('email-sheet-send').click();
  await sheet.waitFor({ state: 'detached' });
  await page.getByTestId('email-state').filter({ hasText: 'sent:julie@atelier.example' }).waitFor({ timeout: 15_000 });
  await page.getByText('Envoyé à julie@atelier.example').waitFor();

  const sends = await call<{ recipient: string; status: string }[]>(`/sales/${saleId}/receipt/email`, token);
  expect(sends.map((send) => send.recipient)).toEqual(['julie@atelier.example']);
  expect(pageErrors).toEqual([]);
  await context.close();
});

import { mkdirSync } from 'node:fs';
import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { adoptRegister, freshTill, signInAndPickShop, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
// Screenshots for looking at by eye, kept out of the repository.
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

const raise = (token: string, kind: string, severity: string, params: Record<string, unknown>) =>
  suite.standin.callAs<{ id: string }>(token, '/testing/notifications', { kind, severity, params });

/** Signs in and adopts the register, once the change stream is open. */
async function openTill(page: Page): Promise<void> {
  const streamOpen = page.waitForResponse((response) => response.url().includes('/realtime/stream'));
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Atelier');
  await streamOpen;
}

/** Waits for the palette's opening animation, so that the screenshot shows it as it stays. */
const settled = (page: Page) =>
  page.getByTestId('search-palette').evaluate((element) => Promise.all(element.getAnimations({ subtree: true }).map((animation) => animation.finished)));

async function chooseLanguage(page: Page, name: string): Promise<void> {
  await page.getByTestId('account-open').click();
  await page.getByTestId('account-language').click();
  await page.getByRole('option', { name }).click();
  await page.keyboard.press('Escape');
  await page.getByTestId('account-menu').waitFor({ state: 'detached' });
}

test('a notification raised on the service pops up once, counts on the bell and opens its screen', async () => {
  const token = await suite.standin.signIn();
  // What was there before the till started is listed, never popped up.
  await raise(token, 'fiscal_closure_missed', 'info', { business_date: '2026-12-19' });
  const { page, pageErrors } = await freshTill(suite);
  await page.setViewportSize({ width: 1024, height: 768 });
  await openTill(page);
  await page.getByTestId('notification-count').filter({ hasText: '1' }).waitFor();
  expect(await page.getByTestId('notification-toast').count()).toBe(0);

  await raise(token, 'stock_expiry_digest', 'warning', { passed: 1, soon: 2 });
  const toast = page.getByTestId('notification-toast');
  await toast.filter({ hasText: 'Articles à date courte ou dépassée : 3' }).waitFor();
  await page.getByTestId('notification-count').filter({ hasText: '2' }).waitFor();
  expect(await page.getByTestId('notification-count').getAttribute('class')).toContain('--warning');

  await page.getByTestId('notification-bell').click();
  const panel = page.getByTestId('notification-panel');
  await panel.filter({ hasText: 'La journée du 19 décembre 2026 n’a pas été clôturée.' }).waitFor();
  await page.screenshot({ path: `${artifacts}notifications-fr.png` });
  await page.clock.fastForward(5_000);
  await toast.waitFor({ state: 'detached' });

  await panel.getByText('Articles à date courte ou dépassée : 3').click();
  await page.waitForURL(/#\/stock-exits\/short-dated$/);
  await panel.waitFor({ state: 'detached' });
  // Marked read, the list is read again: the count drops, and nothing pops up again.
  await page.getByTestId('notification-count').filter({ hasText: '1' }).waitFor();
  expect(await page.getByTestId('notification-count').getAttribute('class')).toContain('--info');
  expect(await toast.count()).toBe(0);

  await chooseLanguage(page, 'English');
  await page.getByTestId('notification-bell').click();
  await panel.filter({ hasText: 'The day of December 19, 2026 was not closed.' }).waitFor();
  await page.screenshot({ path: `${artifacts}notifications-en.png` });
  await page.getByTestId('notifications-mark-all').click();
  await page.getByTestId('notification-count').waitFor({ state: 'detached' });
  // The language is the account's: the next test starts in French again.
  await chooseLanguage(page, 'Français');
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

test('{mod} K finds an article and a settings section, and opens each; the rail opens the search too', async () => {
  const token = await suite.standin.signIn();
  const product = await suite.standin.callAs<{ id: string }>(token, '/products', { type: 'consumable', name: 'Casque Aero route', price_cents: 8990, vat_rate: 20 });
  const { page, pageErrors } = await freshTill(suite);
  await page.setViewportSize({ width: 1024, height: 768 });
  await openTill(page);

  const palette = page.getByTestId('search-palette');
  const input = page.getByTestId('search-input');
  await page.keyboard.press('Control+K');
  await input.fill('casque aero');
  await page.clock.fastForward(300);
  await page.getByTestId(`search-row-product:${product.id}`).waitFor();
  await settled(page);
  await page.screenshot({ path: `${artifacts}search-fr.png` });
  await page.keyboard.press('Enter');
  await page.waitForURL(new RegExp(`#/catalog/product/${product.id}$`));
  await palette.waitFor({ state: 'detached' });

  await page.keyboard.press('Control+K');
  await input.fill('imprimante');
  await page.getByTestId('search-row-settings:printer').click();
  await page.waitForURL(/#\/settings\/printer$/);

  // The rail's search row opens it too.
  await chooseLanguage(page, 'English');
  await page.getByTestId('rail-search').click();
  await input.fill('printer');
  await page.getByTestId('search-row-settings:printer').waitFor();
  await input.fill('casque');
  await page.clock.fastForward(300);
  await page.getByTestId(`search-row-product:${product.id}`).waitFor();
  await settled(page);
  await page.screenshot({ path: `${artifacts}search-en.png` });
  // The same keys close it.
  await page.keyboard.press('Control+K');
  await palette.waitFor({ state: 'detached' });
  await chooseLanguage(page, 'Français');
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

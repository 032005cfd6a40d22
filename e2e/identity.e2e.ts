import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, expect, inject, test } from 'vitest';
import { launchChromium } from './support/browser.ts';
import { DEMO_EMAIL, StandinProcess } from './support/standin-process.ts';

const tillUrl = inject('tillUrl');
let standin: StandinProcess;
let browser: Browser;

beforeAll(async () => {
  standin = new StandinProcess(inject('standinPort'));
  await standin.start();
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
  await standin?.dispose();
});

/** A till window of its own: a fresh profile, with the page clock under the test's hand. */
async function freshTill(): Promise<{ page: Page; pageErrors: Error[] }> {
  const context = await browser.newContext({ viewport: { width: 1280, height: 860 } });
  const page = await context.newPage();
  const pageErrors: Error[] = [];
  page.on('pageerror', (error) => pageErrors.push(error));
  await page.clock.install();
  await page.goto(tillUrl);
  return { page, pageErrors };
}

async function signInAndPickShop(page: Page): Promise<void> {
  await page.getByTestId('sign-in-email').fill(DEMO_EMAIL);
  await page.getByTestId('sign-in-password').fill(standin.password);
  await page.getByTestId('sign-in-submit').click();
  await page.locator('[data-screen="establishment-picker"]').waitFor();
  await page.getByTestId('pick-establishment').filter({ hasText: /^Cycles Démo$/ }).click();
}

test('sign in, pick the shop, adopt a register; a second computer taking it over sends the first back to adoption', async () => {
  const first = await freshTill();
  await first.page.locator('[data-screen="sign-in"]').waitFor();
  await signInAndPickShop(first.page);
  await first.page.locator('[data-screen="register-adoption"]').waitFor();
  await first.page.getByTestId('register-card').filter({ hasText: 'Comptoir' }).click();
  await first.page.getByTestId('session-bar').filter({ hasText: 'Comptoir' }).waitFor();
  expect(await first.page.evaluate(() => localStorage.getItem('tarvo.caisse.terminalLabel'))).toBe('Comptoir');

  // The heartbeat marks the register live; the second computer must confirm the take-over.
  await first.page.clock.fastForward(60_000);
  const second = await freshTill();
  await signInAndPickShop(second.page);
  await second.page.getByTestId('register-card').filter({ hasText: 'Comptoir' }).click();
  await second.page.getByTestId('register-in-use').waitFor();
  await second.page.getByTestId('register-take-over').click();
  await second.page.getByTestId('session-bar').filter({ hasText: 'Comptoir' }).waitFor();

  // The first computer's next beat learns it lost the register.
  await first.page.clock.fastForward(60_000);
  await first.page.getByTestId('taken-over').filter({ hasText: 'Comptoir' }).waitFor();
  expect(await first.page.evaluate(() => localStorage.getItem('tarvo.caisse.registerToken'))).toBeNull();
  expect([...first.pageErrors, ...second.pageErrors]).toEqual([]);
  await first.page.context().close();
  await second.page.context().close();
});

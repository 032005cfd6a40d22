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

async function freshTill(path = ''): Promise<{ page: Page; pageErrors: Error[] }> {
  const context = await browser.newContext({ viewport: { width: 1280, height: 860 } });
  const page = await context.newPage();
  const pageErrors: Error[] = [];
  page.on('pageerror', (error) => pageErrors.push(error));
  await page.clock.install();
  await page.goto(tillUrl + path);
  return { page, pageErrors };
}

async function signInOnRegister(page: Page, label: string): Promise<void> {
  await page.getByTestId('sign-in-email').fill(DEMO_EMAIL);
  await page.getByTestId('sign-in-password').fill(standin.password);
  await page.getByTestId('sign-in-submit').click();
  await page.locator('[data-screen="establishment-picker"]').waitFor();
  await page.getByTestId('pick-establishment').filter({ hasText: /^Cycles Démo$/ }).click();
  await page.getByTestId('register-card').filter({ hasText: label }).click();
  const inUse = page.getByTestId('register-take-over');
  const bar = page.getByTestId('top-bar').filter({ hasText: label });
  await Promise.race([inUse.waitFor(), bar.waitFor()]);
  if (await inUse.isVisible()) await inUse.click();
  await bar.waitFor();
}

test('the owner and an operator see the settings their rights open; a deep link waits for the rights', async () => {
  const { page, pageErrors } = await freshTill('#/settings/registers');
  await signInOnRegister(page, 'Atelier');
  await page.getByTestId('rail-settings').waitFor();
  await page.getByTestId('settings-page-register').waitFor();
  expect(await page.getByTestId('settings-section-register').textContent()).toBe('Postes de caisse');
  expect(page.url()).toMatch(/#\/settings\/registers$/);

  // Léa takes the counter by code: an operator, for whom the register section is her own register.
  await page.getByTestId('lock-till').click();
  await page.getByTestId('lock-dialog').waitFor();
  await page.keyboard.type(standin.pin);
  await page.getByTestId('top-bar').filter({ hasText: 'Léa M.' }).waitFor();
  await page.getByTestId('settings-section-register').filter({ hasText: 'Ce poste' }).waitFor();

  // An address of a screen this build does not hold falls back to what it does.
  await page.evaluate(() => (window.location.hash = '#/statistics'));
  await page.getByTestId('settings-home').waitFor();
  expect(page.url()).toMatch(/#\/settings$/);
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

test('a take-over on a second computer reaches the first through the change stream, without waiting for its heartbeat', async () => {
  const first = await freshTill();
  await signInOnRegister(first.page, 'Comptoir');
  // The beat marks the register live, so the second computer has to take it over.
  await first.page.clock.fastForward(60_000);
  const second = await freshTill();
  await signInOnRegister(second.page, 'Comptoir');
  // No clock jump this time: the stream's event asks for a beat at once.
  await first.page.getByTestId('taken-over').filter({ hasText: 'Comptoir' }).waitFor({ timeout: 10_000 });
  expect([...first.pageErrors, ...second.pageErrors]).toEqual([]);
  await first.page.context().close();
  await second.page.context().close();
});

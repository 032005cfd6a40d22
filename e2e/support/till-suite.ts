import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, inject } from 'vitest';
import { launchChromium } from './browser.ts';
import { DEMO_EMAIL, StandinProcess } from './standin-process.ts';

export interface TillSuite {
  readonly tillUrl: string;
  readonly standin: StandinProcess;
  readonly browser: Browser;
}

/** A stand-in (with settings of its own when given) and a Chromium for one test file, started before its tests and stopped after them. */
export function tillSuite(options: { standinEnv?: Record<string, string> } = {}): TillSuite {
  const suite = { tillUrl: inject('tillUrl') } as { tillUrl: string; standin: StandinProcess; browser: Browser };
  beforeAll(async () => {
    suite.standin = new StandinProcess(inject('standinPort'), options.standinEnv);
    await suite.standin.start();
    suite.browser = await launchChromium();
  });
  afterAll(async () => {
    await suite.browser?.close();
    await suite.standin?.dispose();
  });
  return suite;
}

export interface StandinCallInit {
  readonly body?: unknown;
  readonly register?: string;
  /** When the body is not a POST's. */
  readonly method?: 'PUT';
}

export interface StandinCall {
  <T>(path: string, token: string, init?: StandinCallInit): Promise<T>;
}

/** A JSON call to the suite's stand-in: a GET, or a POST (or the method given) when a body is given; a refusal throws with its answer, an empty answer gives undefined. */
export function standinCaller(suite: TillSuite): StandinCall {
  return async <T>(path: string, token: string, init: StandinCallInit = {}): Promise<T> => {
    const response = await fetch(`${suite.standin.url}${path}`, {
      method: init.body === undefined ? 'GET' : (init.method ?? 'POST'),
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}`, ...(init.register ? { 'X-Register': init.register } : {}) },
      ...(init.body === undefined ? {} : { body: JSON.stringify(init.body) }),
    });
    if (!response.ok) throw new Error(`${path} failed: ${response.status} ${await response.text()}`);
    const text = await response.text();
    return (text ? JSON.parse(text) : undefined) as T;
  };
}

/** A till window of its own: a fresh profile, with the page clock under the test's hand. */
export async function freshTill(suite: TillSuite, fragment = ''): Promise<{ page: Page; pageErrors: Error[] }> {
  const context = await suite.browser.newContext({ viewport: { width: 1280, height: 860 } });
  const page = await context.newPage();
  const pageErrors: Error[] = [];
  page.on('pageerror', (error) => pageErrors.push(error));
  await page.clock.install();
  await page.goto(suite.tillUrl + fragment);
  return { page, pageErrors };
}

export async function signInAndPickShop(suite: TillSuite, page: Page): Promise<void> {
  await page.getByTestId('sign-in-email').fill(DEMO_EMAIL);
  await page.getByTestId('sign-in-password').fill(suite.standin.password);
  await page.getByTestId('sign-in-submit').click();
  await page.locator('[data-screen="establishment-picker"]').waitFor();
  await page.getByTestId('pick-establishment').filter({ hasText: /^Cycles Démo$/ }).click();
}

/** Switches the interface language from the account menu. */
export async function chooseLanguage(page: Page, name: string): Promise<void> {
  await page.getByTestId('account-open').click();
  await page.getByTestId('account-language').click();
  await page.getByRole('option', { name }).click();
  await page.keyboard.press('Escape');
  await page.getByTestId('account-menu').waitFor({ state: 'detached' });
}

/** Picks a register on the adoption screen, taking it over when another computer holds it. */
export async function adoptRegister(page: Page, label: string): Promise<void> {
  await page.locator('[data-screen="register-adoption"]').waitFor();
  await page.getByTestId('register-card').filter({ hasText: label }).click();
  const inUse = page.getByTestId('register-take-over');
  const bar = page.getByTestId('top-bar').filter({ hasText: label });
  await Promise.race([inUse.waitFor(), bar.waitFor()]);
  if (await inUse.isVisible()) await inUse.click();
  await bar.waitFor();
}

/** A fresh till at the smallest till size, opened on the fragment, signed in, adopted as the register "Comptoir" and shown in French. */
export async function tillInFrenchAtCounter(suite: TillSuite, fragment: string): Promise<{ page: Page; pageErrors: Error[] }> {
  const till = await freshTill(suite, fragment);
  await till.page.setViewportSize({ width: 1024, height: 768 });
  await signInAndPickShop(suite, till.page);
  await adoptRegister(till.page, 'Comptoir');
  await chooseLanguage(till.page, 'Français');
  return till;
}

/** An employee invited by the owner signs in with the e-mailed code and sets a password. */
export async function acceptInvitation(suite: TillSuite, page: Page, email: string, firstName: string): Promise<void> {
  await suite.standin.callAs(await suite.standin.signIn(), '/testing/invitations', { email });
  await page.getByTestId('open-invitation').click();
  await page.getByTestId('invitation-email').fill(email);
  await page.getByTestId('invitation-code').pressSequentially((await suite.standin.lastCodeSentTo(email)).toLowerCase());
  await page.getByTestId('invitation-continue').click();
  await page.getByTestId('invitation-first-name').fill(firstName);
  await page.getByTestId('new-password').fill('mot-de-passe');
  await page.getByTestId('new-password-confirm').fill('mot-de-passe');
  await page.getByTestId('invitation-accept').click();
}

import { existsSync } from 'node:fs';
import { delimiter, join } from 'node:path';
import { chromium, type Browser, type Page } from 'playwright-core';

/** Debian's Chromium: from `TARVO_CHROMIUM`, else the first `chromium` on PATH. */
function chromiumPath(): string {
  const configured = process.env.TARVO_CHROMIUM;
  if (configured) return configured;
  for (const folder of (process.env.PATH ?? '').split(delimiter)) {
    const candidate = join(folder, 'chromium');
    if (existsSync(candidate)) return candidate;
  }
  throw new Error('no chromium on PATH (install the Debian package or set TARVO_CHROMIUM)');
}

export function launchChromium(): Promise<Browser> {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

/** A fresh page of the till, signed in when a session token is given; page errors are collected. */
export async function openTill(browser: Browser, tillUrl: string, sessionToken?: string): Promise<{ page: Page; pageErrors: Error[] }> {
  const context = await browser.newContext();
  if (sessionToken) {
    await context.addInitScript((token) => window.sessionStorage.setItem('jwt', token), sessionToken);
  }
  const page = await context.newPage();
  const pageErrors: Error[] = [];
  page.on('pageerror', (error) => pageErrors.push(error));
  await page.goto(tillUrl);
  return { page, pageErrors };
}

/** Throws inside the page outside any handler, as an uncaught fault of a screen would. */
export function crashPage(page: Page, message: string): Promise<void> {
  return page.evaluate((text) => {
    setTimeout(() => {
      throw new Error(text);
    });
  }, message);
}

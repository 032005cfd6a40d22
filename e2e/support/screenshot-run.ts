import type { Browser, Page } from 'playwright-core';
import { launchChromium } from './browser.ts';
import { startDevServer } from './dev-server.ts';

/** Runs a screenshot script's shots against the development server in a Chromium of its own, both closed once it is done or has failed. */
export async function withGalleryBrowser(shoot: (origin: string, browser: Browser) => Promise<void>): Promise<void> {
  const { server, origin } = await startDevServer();
  const browser = await launchChromium();
  try {
    await shoot(origin, browser);
  } finally {
    await browser.close();
    await server.close();
  }
}

/** Saves the page as it stands once its fonts are in and its motion has had the time given to settle, and prints where. */
export async function saveScreenshot(page: Page, file: string, settleMs: number, options: { fullPage?: boolean } = {}): Promise<void> {
  await page.evaluate(() => document.fonts.ready);
  await page.waitForTimeout(settleMs);
  await page.screenshot({ path: file, ...options });
  console.log(file);
}

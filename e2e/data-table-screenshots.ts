// Screenshots of the list table at 1024 x 768 in French and English, for looking at by eye:
//   npx tsx e2e/data-table-screenshots.ts  ->  e2e/.artifacts/data-table-<lang>.png
import { mkdirSync } from 'node:fs';
import type { Page } from 'playwright-core';
import { withGalleryBrowser } from './support/screenshot-run.ts';

const out = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(out, { recursive: true });

const shoot = async (page: Page, file: string) => {
  await page.waitForTimeout(200);
  await page.screenshot({ path: file });
  console.log(file);
};

await withGalleryBrowser(async (origin, browser) => {
  for (const lang of ['fr', 'en']) {
    const page = await browser.newPage({ viewport: { width: 1024, height: 768 } });
    await page.goto(`${origin}/e2e/gallery/data-table.html?lang=${lang}`);
    await page.waitForSelector('body[data-ready="true"]');
    await page.waitForSelector('[role="row"][data-index="0"]');
    await page.evaluate(() => document.fonts.ready);
    // Keyboard: focus the first row, go down twice, select it with x.
    await page.focus('[role="row"][data-index="0"]');
    await page.keyboard.press('j');
    await page.keyboard.press('j');
    await page.keyboard.press('x');
    await page.waitForTimeout(300);
    const file = `${out}data-table-${lang}.png`;
    await page.screenshot({ path: file });
    console.log(file);
    await page.getByTestId('period-button').click();
    const picker = `${out}data-table-${lang}-period.png`;
    await page.screenshot({ path: picker });
    console.log(picker);
    await page.keyboard.press('Escape');
    // The name column's menu, then the column chooser opened from the table.
    await page.locator('[role="columnheader"]').nth(2).hover();
    await page.getByTestId('column-menu-button-name').click();
    await shoot(page, `${out}data-table-${lang}-column-menu.png`);
    await page.keyboard.press('Escape');
    await page.getByTestId('table-columns').click();
    await shoot(page, `${out}data-table-${lang}-chooser.png`);
    await page.close();
    const grouped = await browser.newPage({ viewport: { width: 1024, height: 768 } });
    await grouped.goto(`${origin}/e2e/gallery/data-table.html?lang=${lang}&group=1`);
    await grouped.waitForSelector('[role="row"][data-index]');
    await grouped.getByTestId('table-body').evaluate((body) => (body.scrollTop = 95 * 40));
    await shoot(grouped, `${out}data-table-${lang}-grouped.png`);
    await grouped.close();
  }
});

// Screenshots of the markings dialog at 1024 x 768 in French and English over sample answers, for
// looking at by eye:  npx tsx e2e/markings-screenshots.ts  ->  e2e/.artifacts/markings-<tab>-<lang>.png
import { mkdirSync } from 'node:fs';
import { DECLARED_ROWS, ROWS_TO_DECLARE } from '../src/markings/testing/marking-rows.ts';
import { saveScreenshot, withGalleryBrowser } from './support/screenshot-run.ts';

const out = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(out, { recursive: true });

await withGalleryBrowser(async (origin, browser) => {
  for (const lang of ['fr', 'en']) {
    for (const tab of ['to-declare', 'declaration', 'bulk', 'period', 'declared'] as const) {
      const page = await browser.newPage({ viewport: { width: 1024, height: 768 } });
      await page.route(/\/users\/me$/, (route) => route.fulfill({ json: { id: 'owner', role: 'owner', locale: lang, permissions: {} } }));
      await page.route(/\/engraving\/to-declare\?/, (route) => route.fulfill({ json: { rows: ROWS_TO_DECLARE, has_more: true } }));
      await page.route(/\/engraving\/to-declare\/count$/, (route) => route.fulfill({ json: { count: 48 } }));
      await page.route(/\/engraving\/declared\?/, (route) => route.fulfill({ json: { rows: DECLARED_ROWS, has_more: true } }));
      await page.goto(`${origin}/e2e/gallery/markings.html?lang=${lang}`);
      await page.getByTestId('markings-to-declare').waitFor();
      if (tab === 'declaration') await page.getByTestId('markings-declare').click();
      if (tab === 'bulk') await page.getByTestId('markings-bulk').click();
      if (tab === 'period') await page.getByTestId('markings-tab-period').click();
      if (tab === 'declared') {
        await page.getByTestId('markings-tab-declared').click();
        await page.getByTestId('markings-declared').waitFor();
      }
      await saveScreenshot(page, `${out}markings-${tab}-${lang}.png`, 400);
      await page.close();
    }
  }
});

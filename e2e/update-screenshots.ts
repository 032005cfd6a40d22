// Screenshots of the update prompt, the forced dialog and the Updates page at 1024 x 768 in
// French and German, for looking at by eye:
//   npx tsx e2e/update-screenshots.ts  ->  e2e/.artifacts/updates-<lang>-<view>.png
import { mkdirSync } from 'node:fs';
import { saveScreenshot, withGalleryBrowser } from './support/screenshot-run.ts';

const out = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(out, { recursive: true });

const views = ['prompt', 'refused', 'plain', 'plain-long', 'installing', 'forced', 'forced-waiting', 'page'];

await withGalleryBrowser(async (origin, browser) => {
  for (const lang of ['fr', 'de']) {
    for (const view of views) {
      const page = await browser.newPage({ viewport: { width: 1024, height: 768 } });
      await page.goto(`${origin}/e2e/gallery/updates.html?lang=${lang}&view=${view}`);
      await page.waitForSelector('body[data-ready="true"]');
      // The page checks on request only.
      if (view === 'page') await page.getByTestId('update-check').click();
      await saveScreenshot(page, `${out}updates-${lang}-${view}.png`, 800);
      await page.close();
    }
  }
});

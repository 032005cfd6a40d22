// Screenshots of the widget kit in French and German at both densities, for looking at by eye:
//   npx tsx e2e/screenshots.ts   ->  e2e/.artifacts/widgets-<view>-<lang>-<density>.png
import { mkdirSync } from 'node:fs';
import { saveScreenshot, withGalleryBrowser } from './support/screenshot-run.ts';

const out = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(out, { recursive: true });

await withGalleryBrowser(async (origin, browser) => {
  for (const view of ['kit', 'overlays']) {
    for (const lang of ['fr', 'de']) {
      for (const density of ['standard', 'touch']) {
        const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
        await page.goto(`${origin}/e2e/gallery/index.html?lang=${lang}&density=${density}&view=${view}`);
        await page.waitForSelector('body[data-ready="true"]');
        await saveScreenshot(page, `${out}widgets-${view}-${lang}-${density}.png`, 400, { fullPage: true });
        await page.close();
      }
    }
  }
});

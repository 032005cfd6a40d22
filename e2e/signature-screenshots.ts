// Screenshots of the signature flow's steps and the signed-documents list in French and German at
// 1024 × 768, for looking at by eye:
//   npx tsx e2e/signature-screenshots.ts  ->  e2e/.artifacts/signature-<lang>-<step>.png
import { mkdirSync } from 'node:fs';
import { saveScreenshot, withGalleryBrowser } from './support/screenshot-run.ts';

const out = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(out, { recursive: true });

await withGalleryBrowser(async (origin, browser) => {
  for (const lang of ['fr', 'de']) {
    for (const step of ['form', 'pad', 'display', 'review', 'failed', 'paper', 'list', 'settings']) {
      const page = await browser.newPage({ viewport: { width: 1024, height: 768 } });
      page.on('pageerror', (error) => console.error(step, error));
      await page.goto(`${origin}/e2e/gallery/signatures.html?lang=${lang}&step=${step}`);
      await page.waitForSelector('body[data-ready="true"]');
      await saveScreenshot(page, `${out}signature-${lang}-${step}.png`, 600);
      await page.close();
    }
  }
});

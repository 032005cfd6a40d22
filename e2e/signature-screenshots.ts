// Screenshots of the signature flow's steps and the signed-documents list in French and German at
// 1024 × 768, for looking at by eye:
//   npx tsx e2e/signature-screenshots.ts  ->  e2e/.artifacts/signature-<lang>-<step>.png
import { mkdirSync } from 'node:fs';
import { launchChromium } from './support/browser.ts';
import { startDevServer } from './support/dev-server.ts';

const out = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(out, { recursive: true });

const { server, origin } = await startDevServer();
const browser = await launchChromium();
try {
  for (const lang of ['fr', 'de']) {
    for (const step of ['form', 'pad', 'display', 'review', 'failed', 'paper', 'list', 'settings']) {
      const page = await browser.newPage({ viewport: { width: 1024, height: 768 } });
      page.on('pageerror', (error) => console.error(step, error));
      await page.goto(`${origin}/e2e/gallery/signatures.html?lang=${lang}&step=${step}`);
      await page.waitForSelector('body[data-ready="true"]');
      await page.evaluate(() => document.fonts.ready);
      await page.waitForTimeout(600);
      const file = `${out}signature-${lang}-${step}.png`;
      await page.screenshot({ path: file });
      console.log(file);
      await page.close();
    }
  }
} finally {
  await browser.close();
  await server.close();
}

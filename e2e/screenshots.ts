// Screenshots of the widget kit in French and German at both densities, for looking at by eye:
//   npx tsx e2e/screenshots.ts   ->  e2e/.artifacts/widgets-<view>-<lang>-<density>.png
import { mkdirSync } from 'node:fs';
import { startDevServer } from './support/dev-server.ts';
import { launchChromium } from './support/browser.ts';

const out = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(out, { recursive: true });

const { server, origin } = await startDevServer();
const browser = await launchChromium();
try {
  for (const view of ['kit', 'overlays']) {
    for (const lang of ['fr', 'de']) {
      for (const density of ['standard', 'touch']) {
        const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
        await page.goto(`${origin}/e2e/gallery/index.html?lang=${lang}&density=${density}&view=${view}`);
        await page.waitForSelector('body[data-ready="true"]');
        await page.evaluate(() => document.fonts.ready);
        await page.waitForTimeout(400);
        const file = `${out}widgets-${view}-${lang}-${density}.png`;
        await page.screenshot({ path: file, fullPage: true });
        console.log(file);
        await page.close();
      }
    }
  }
} finally {
  await browser.close();
  await server.close();
}

// Screenshots of the send to the accountant and of the accountant card at 1024 x 768 in French
// and English over sample answers, for looking at by eye:
//   npx tsx e2e/accountant-screenshots.ts  ->  e2e/.artifacts/accountant-<view>-<lang>.png
import { mkdirSync } from 'node:fs';
import { saveScreenshot, withGalleryBrowser } from './support/screenshot-run.ts';

const out = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(out, { recursive: true });

const settings = {
  addresses: [
    { address: 'compta@cabinet-martin.fr', undeliverable: false },
    { address: 'ancienne.adresse@cabinet-martin.fr', undeliverable: true },
  ],
  software: 'fec',
};
const staged = { id: 'st1', file_name: 'export-comptable_FEC_2026-12.zip', file_size: 2_450_000, delivery: 'attachment', compressed: true, link_expires_at: null };
const preview = {
  subject: 'Cycles Martin — export-comptable_FEC_2026-12.zip',
  html: '<!doctype html><html><body style="margin:0;padding:24px;font-family:Helvetica,Arial,sans-serif;background:#f6f6f4"><div style="max-width:560px;margin:0 auto;padding:24px;background:#fff;border-radius:8px"><p style="font-weight:bold">Cycles Martin</p><p>Bonjour,</p><p>Vous trouverez ci-joint un fichier pour la comptabilité de la boutique.</p><p>Voici les ventes de décembre.</p></div></body></html>',
};

await withGalleryBrowser(async (origin, browser) => {
  for (const view of ['send', 'card'] as const) {
    for (const lang of ['fr', 'en']) {
      const page = await browser.newPage({ viewport: { width: 1024, height: 768 } });
      await page.route(/\/users\/me$/, (route) => route.fulfill({ json: { id: 'owner', role: 'owner', locale: lang, permissions: {} } }));
      await page.route(/\/establishments\/me\/accountant$/, (route) => route.fulfill({ json: settings }));
      await page.route(/\/accountant-sends\/stage$/, (route) => route.fulfill({ status: 201, json: staged }));
      await page.route(/\/accountant-sends\/st1\/preview$/, (route) => route.fulfill({ json: preview }));
      await page.goto(`${origin}/e2e/gallery/accountant.html?lang=${lang}&view=${view}`);
      if (view === 'send') {
        await page.getByTestId('accountant-send-file').waitFor();
        await page.getByTestId('accountant-send-message').fill(lang === 'fr' ? 'Voici les ventes de décembre.' : 'Here are the December sales.');
        await page.getByTestId('accountant-send-preview-toggle').click();
        await page.getByTestId('accountant-send-preview-frame').waitFor();
      } else {
        await page.getByTestId('accountant-card-undeliverable').waitFor();
      }
      await saveScreenshot(page, `${out}accountant-${view}-${lang}.png`, 500);
      await page.close();
    }
  }
});

// Screenshots of the accounting settings section and of the accounting export dialog at
// 1024 x 768 in French and English over sample answers, for looking at by eye:
//   npx tsx e2e/accounting-screenshots.ts  ->  e2e/.artifacts/accounting-<view>-<lang>.png
import { mkdirSync } from 'node:fs';
import { MAPPING } from '../src/accounting/testing/mapping-fixture.ts';
import { FORMATS, VENTILATION } from '../src/accounting/testing/ventilation-fixture.ts';
import { saveScreenshot, withGalleryBrowser } from './support/screenshot-run.ts';

const out = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(out, { recursive: true });

const ventilation = {
  ...VENTILATION,
  unclassified: { ttc_cents: 1_500 },
  reconciliation: { ...VENTILATION.reconciliation!, status: 'warning', unsealed: { since_day: '2026-12-27', net_ttc_cents: 8_000 } },
};

await withGalleryBrowser(async (origin, browser) => {
  for (const view of ['settings', 'accountant', 'export'] as const) {
    for (const lang of ['fr', 'en']) {
      const page = await browser.newPage({ viewport: { width: 1024, height: 768 } });
      await page.route(/\/users\/me$/, (route) => route.fulfill({ json: { id: 'owner', role: 'owner', locale: lang, permissions: {} } }));
      await page.route(/\/accounting\/mapping$/, (route) => route.fulfill({ json: MAPPING }));
      await page.route(/\/accounting\/export\/formats$/, (route) => route.fulfill({ json: FORMATS }));
      await page.route(/\/accounting\/ventilation\?/, (route) => route.fulfill({ json: ventilation }));
      await page.route(/\/establishments\/me\/accountant$/, (route) => route.fulfill({ json: { addresses: [{ address: 'compta@cabinet-martin.fr', undeliverable: false }], software: 'fec' } }));
      await page.goto(`${origin}/e2e/gallery/accounting.html?lang=${lang}&view=${view}`);
      if (view === 'settings') {
        await page.getByTestId('accounting-category').waitFor();
        await page.getByTestId('accounting-group-707-detail').click();
      } else if (view === 'accountant') {
        await page.getByTestId('accountant-card').waitFor();
      } else {
        await page.getByTestId('accounting-summary').waitFor();
        await page.getByTestId('accounting-format-fec').click();
      }
      await saveScreenshot(page, `${out}accounting-${view}-${lang}.png`, 500);
      if (view === 'settings') {
        // The settlement, VAT and exempt rows with what each keeps when left empty.
        await page.getByTestId('accounting-exempt_revenue').scrollIntoViewIfNeeded();
        const rows = `${out}accounting-settings-rows-${lang}.png`;
        await page.screenshot({ path: rows });
        console.log(rows);
      }
      await page.close();
    }
  }
});

// Screenshots of the archive dialog over the closures screen at 1024 x 768 in French and English
// over sample answers, for looking at by eye:
//   npx tsx e2e/archives-screenshots.ts  ->  e2e/.artifacts/archives-<lang>.png
import { mkdirSync } from 'node:fs';
import { saveScreenshot, withGalleryBrowser } from './support/screenshot-run.ts';

const out = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(out, { recursive: true });

const now = Date.now();
const archive = (n: number, first: string, last: string, status: string, closure: unknown = null) => ({
  id: `a${n}`,
  first_day: first,
  last_day: last,
  status,
  created_at: new Date(now - n * 3_600_000).toISOString(),
  closure,
});
const rows = [
  archive(0, '2026-12-01', '2026-12-14', 'pending'),
  archive(1, '2026-11-01', '2026-11-30', 'ready', { period_type: 'monthly', closure_number: 11 }),
  archive(2, '2026-11-10', '2026-11-10', 'failed'),
  archive(3, '2026-10-01', '2026-10-31', 'ready', { period_type: 'monthly', closure_number: 10 }),
  archive(4, '2026-01-01', '2026-12-31', 'ready', { period_type: 'yearly', closure_number: 1 }),
  ...Array.from({ length: 5 }, (_, n) => archive(5 + n, `2026-0${9 - n}-01`, `2026-0${9 - n}-28`, 'ready', { period_type: 'monthly', closure_number: 9 - n })),
];
const closure = (n: number, day: string) => ({
  id: `z${n}`, closure_number: n, period_type: 'daily', business_date: day, ticket_count: 12, closed_by: null,
  closed_at: `${day}T22:00:00Z`, ht_cents: 84_000, vat_cents: 16_800, net_ttc_cents: 100_800,
});

await withGalleryBrowser(async (origin, browser) => {
  for (const lang of ['fr', 'en']) {
    const page = await browser.newPage({ viewport: { width: 1024, height: 768 } });
    await page.route(/\/users\/me$/, (route) => route.fulfill({ json: { id: 'owner', role: 'owner', locale: lang, permissions: {} } }));
    await page.route(/\/fiscal-closures\/daily(\?.*)?$/, (route) =>
      route.fulfill({ json: { rows: [closure(14, '2026-12-14'), closure(13, '2026-12-13'), closure(12, '2026-12-12')], closers: [], has_automatic: true, truncated: false } }),
    );
    await page.route(/\/archive\/exports\?/, (route) => route.fulfill({ json: { rows, total: 14, page: 1, page_size: 10 } }));
    await page.goto(`${origin}/e2e/gallery/archives.html?lang=${lang}`);
    await page.getByTestId('closures-archive').click();
    await page.getByTestId('archive-rows').waitFor();
    await saveScreenshot(page, `${out}archives-${lang}.png`, 500);
    await page.close();
  }
});

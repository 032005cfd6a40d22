// Screenshots of the technical events view at 1024 x 768 in French and German over a sample
// log, for looking at by eye:
//   npx tsx e2e/technical-events-screenshots.ts  ->  e2e/.artifacts/technical-events-<lang>.png
import { mkdirSync } from 'node:fs';
import { saveScreenshot, withGalleryBrowser } from './support/screenshot-run.ts';

const out = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(out, { recursive: true });

const at = (minutesAgo: number) => new Date(Date.now() - minutesAgo * 60_000).toISOString();
const row = (minutesAgo: number, event_code: string, payload: object, extra: object = {}) => ({
  id: `${event_code}-${minutesAgo}`,
  occurred_at: at(minutesAgo),
  event_code,
  actor_user_id: null,
  actor_name: null,
  terminal_label: null,
  sale_receipt_number: null,
  payload,
  ...extra,
});
const owner = { actor_user_id: 'owner', actor_name: 'Camille Durand' };
const events = [
  row(5, 'chain_verified', { valid: false }, owner),
  row(30, 'export_generated', { format: 'stock_movements_csv', rows: 12, from: '2026-12-01', to: '2026-12-27' }, { ...owner, terminal_label: 'Comptoir' }),
  row(60, 'export_generated', { format: 'customer_marketing_csv', channel: 'sms', rows: 40, existing_customer_rows: 3, skipped: 2 }, owner),
  row(90, 'terminal_paired', { created: true, label: 'Atelier' }, { ...owner, terminal_label: 'Atelier' }),
  row(120, 'clock_skew_detected', { skew_seconds: -150 }, { terminal_label: 'Comptoir' }),
  row(300, 'closure_sealed', { period_type: 'daily', closure_number: 41, automatic: true }),
  row(400, 'vat_export_proof_overdue', { deadline_at: '2027-01-31T23:00:00Z' }, { sale_receipt_number: 'T-2026-0412' }),
  row(500, 'duplicate_issued', { document_kind: 'invoice', copy_number: 2, channel: 'email' }, { actor_user_id: 'gone', actor_name: null }),
  row(600, 'till_version_changed', { from: '1.117.0', to: '1.118.0' }, { terminal_label: 'Comptoir' }),
  row(700, 'something_new', {}),
];

await withGalleryBrowser(async (origin, browser) => {
  for (const lang of ['fr', 'de']) {
    const page = await browser.newPage({ viewport: { width: 1024, height: 768 } });
    await page.route(/\/users\/me$/, (route) => route.fulfill({ json: { id: 'owner', role: 'owner', locale: lang, permissions: {} } }));
    await page.route(/\/technical-events\?/, (route) => route.fulfill({ json: { events, total: 64 } }));
    await page.goto(`${origin}/e2e/gallery/technical-events.html?lang=${lang}`);
    await page.getByTestId('technical-events-table').waitFor();
    await saveScreenshot(page, `${out}technical-events-${lang}.png`, 500, { fullPage: true });
    await page.close();
  }
});

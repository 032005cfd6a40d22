// Screenshots of the journal's training journals at 1024 x 768 in French and English over sample
// answers, for looking at by eye: the rail's panel, then the dialog of a twin.
//   npx tsx e2e/training-journals-screenshots.ts  ->  e2e/.artifacts/training-journals-<panel|dialog>-<lang>.png
import { mkdirSync } from 'node:fs';
import { withGalleryBrowser } from './support/screenshot-run.ts';

const out = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(out, { recursive: true });

const now = Date.now();
const twins = [
  { id: 't2', licence_number: 'ENT-TVC-000001-2', created_at: '2026-12-02T09:00:00Z', retired_at: null, entry_count: 14, last_entry_at: new Date(now - 3_600_000).toISOString() },
  { id: 't1', licence_number: 'ENT-TVC-000001', created_at: '2026-09-14T09:00:00Z', retired_at: '2026-12-01T18:00:00Z', entry_count: 0, last_entry_at: null },
];
const entry = (n: number, type: string, cents: number, payload: Record<string, unknown>) => ({
  id: `e${n}`, sequence_number: n, terminal_id: 'r1', terminal_label: 'Comptoir', terminal_is_system: false, entry_type: type, origin: 'retail',
  occurred_at: new Date(now - (20 - n) * 600_000).toISOString(), created_at: new Date(now - (20 - n) * 600_000).toISOString(), amount_total_cents: cents,
  operator_user_id: 'u1', operator_first_name: 'Camille', operator_last_name: 'Martin', operator_avatar_hue: 160, entry_hash: `a3f9${n}c1e7b2d4`,
  sale_id: type === 'sale' ? `s${n}` : null, sale_receipt_number: type === 'sale' ? `ENT-T-2026-0000${n}` : null, cash_session: { opening_entry_id: 'e1', closing_entry_id: null, variance_entry_id: null }, payload,
});
const entries = [
  entry(6, 'sale', 4_590, { lines: [{}, {}], payments: [{ method: 'card', amount_cents: 4_590 }] }),
  entry(5, 'refund', -1_200, { mode: 'cash_back', settlement: { legs: [{ method: 'cash', amount_cents: 1_200 }] } }),
  entry(4, 'sale', 1_200, { lines: [{}], payments: [{ method: 'cash', amount_cents: 1_200 }] }),
  entry(3, 'sale', 8_900, { lines: [{}], payments: [{ method: 'cash', amount_cents: 5_000 }, { method: 'card', amount_cents: 3_900 }] }),
  entry(2, 'sale', 2_500, { lines: [{}, {}, {}], payments: [{ method: 'cash', amount_cents: 2_500 }] }),
  entry(1, 'session_open', 0, { opening_float_cents: 15_000 }),
].map((row) => ({ ...row, occurred_at: row.occurred_at }));
const exportRow = (n: number, first: string, last: string, status: string) => ({ id: `x${n}`, first_day: first, last_day: last, status, created_at: new Date(now - n * 60_000).toISOString(), closure: null });
const exports = [exportRow(0, '2026-12-01', '2026-12-27', 'pending'), exportRow(1, '2026-12-01', '2026-12-15', 'ready'), exportRow(2, '2026-11-01', '2026-11-30', 'failed')];

await withGalleryBrowser(async (origin, browser) => {
  for (const lang of ['fr', 'en']) {
    const page = await browser.newPage({ viewport: { width: 1024, height: 768 } });
    await page.route(/\/users\/me$/, (route) => route.fulfill({ json: { id: 'owner', role: 'owner', locale: lang, permissions: {} } }));
    await page.route(/\/journal\?/, (route) => route.fulfill({ json: [] }));
    await page.route(/\/archive\/training$/, (route) => route.fulfill({ json: twins }));
    await page.route(/\/archive\/training\/t2\/journal\?/, (route) => route.fulfill({ json: entries }));
    await page.route(/\/archive\/training\/t2\/exports\?/, (route) => route.fulfill({ json: { rows: exports, total: 3, page: 1, page_size: 10 } }));
    await page.route(/\/archive\/training\/t2\/verify$/, (route) => route.fulfill({ json: { valid: true, entry_count: 14, technical_log: { valid: true, broken_at_sequence: null } } }));
    await page.goto(`${origin}/e2e/gallery/training-journals.html?lang=${lang}`);
    await page.getByTestId('training-journals').waitFor();
    await page.evaluate(() => document.fonts.ready);
    await page.waitForTimeout(500);
    for (const [shot, act] of [
      ['panel', async () => {}],
      ['dialog', async () => {
        await page.getByTestId('training-journal').first().click();
        await page.getByTestId('training-exports').waitFor();
        await page.getByTestId('training-journal-verify').click();
        await page.getByTestId('journal-verify-verdict').waitFor();
        await page.waitForTimeout(300);
      }],
    ] as const) {
      await act();
      const file = `${out}training-journals-${shot}-${lang}.png`;
      await page.screenshot({ path: file });
      console.log(file);
    }
    await page.close();
  }
});

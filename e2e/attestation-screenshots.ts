// Screenshots of the attestation settings section (a signature outdated by a new part 1, with an
// earlier one) and of its signing dialog (a shop not yet signed, dates inverted) at 1024 x 768 in
// French and English, for looking at by eye:
//   npx tsx e2e/attestation-screenshots.ts  ->  e2e/.artifacts/attestation-<view>-<lang>.png
import { mkdirSync } from 'node:fs';
import { saveScreenshot, withGalleryBrowser } from './support/screenshot-run.ts';

const out = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(out, { recursive: true });

const base = {
  requirement: 'required',
  licence_number: 'TVC-000001',
  version: { id: 'att-2026-2', version_root: '2026.2', signatory_name: 'Hélène Marchal', signatory_title: 'Présidente', signed_on: '2026-06-01', volet1_sha256: '9f2c4e7a1b3d5f60718293a4b5c6d7e8f9a0b1c2d3e4f5061728394a5b6c7d8e' },
  identity: { legal_name: 'Cycles Démo SAS', address: '12 rue de la République, 69002 Lyon', site_registration: '85274196600018' },
  missing: [],
};
const STATES = {
  section: {
    ...base,
    status: 'outdated',
    outdated_reasons: ['new_version', 'legal_name'],
    prefill: { signer_name: 'Claire Dupont', signer_title: 'Gérante', signed_place: 'Lyon', acquired_on: '2026-01-10', in_use_since: '2026-01-12' },
    history: [
      { id: 's2', signed_at: '2026-03-02T10:00:00Z', version_root: '2026.1', signer_name: 'Claire Dupont', signer_title: 'Gérante' },
      { id: 's1', signed_at: '2026-01-12T09:00:00Z', version_root: '2025.4', signer_name: 'Marc Dupont', signer_title: 'Président' },
    ],
  },
  dialog: {
    ...base,
    status: 'to_sign',
    outdated_reasons: [],
    prefill: { signer_name: 'Claire Dupont', signer_title: null, signed_place: 'Lyon', acquired_on: '2026-01-10', in_use_since: '2026-01-12' },
    history: [],
  },
};

await withGalleryBrowser(async (origin, browser) => {
  for (const view of ['section', 'dialog'] as const) {
    for (const lang of ['fr', 'en']) {
      const page = await browser.newPage({ viewport: { width: 1024, height: 768 } });
      await page.route(/\/users\/me$/, (route) => route.fulfill({ json: { id: 'owner', role: 'owner', locale: lang, permissions: {} } }));
      await page.route(/\/attestation$/, (route) => route.fulfill({ json: STATES[view] }));
      await page.goto(`${origin}/e2e/gallery/attestation.html?lang=${lang}`);
      await page.getByTestId('attestation-banner').waitFor();
      if (view === 'dialog') {
        await page.getByTestId('attestation-sign-open').click();
        await page.getByTestId('attestation-input-signer_title').fill('Gérante');
        await page.getByTestId('attestation-input-in_use_since').fill('2026-01-05');
      }
      await saveScreenshot(page, `${out}attestation-${view}-${lang}.png`, 500);
      await page.close();
    }
  }
});

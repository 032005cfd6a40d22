// Screenshots of the customer display's main screens in French and German, for looking at by eye:
//   npx tsx e2e/customer-display/screenshots.ts  ->  e2e/.artifacts/display-<screen>-<lang>.png
import { mkdirSync } from 'node:fs';
import type { DisplayScreen } from '../../src/customer-display/protocol/messages';
import { saveScreenshot, withGalleryBrowser } from '../support/screenshot-run.ts';
import { cartScreen, doneScreen, paymentScreen, snapshotOf } from './snapshots.ts';

const out = new URL('../.artifacts/', import.meta.url).pathname;
mkdirSync(out, { recursive: true });

const thanks: DisplayScreen = {
  ...(doneScreen([]) as Extract<DisplayScreen, { type: 'done' }>),
  changeCents: 1_602,
  creditNote: { code: 'AV-2026-0042', remainingCents: 2_500 },
};
const screens: [string, DisplayScreen, string?][] = [
  ['idle', { type: 'idle' }],
  ['cart', cartScreen],
  ['payment', paymentScreen],
  ['card-wait', { type: 'card-wait', requestId: 'card-wait-1', purpose: 'caution_hold', amountCents: 50_000 }],
  ['choice', doneScreen(['none', 'print', 'email', 'qr'])],
  ['email', doneScreen(['none', 'print', 'email']), '.cd-choice__button[data-mode="email"]'],
  ['thanks', thanks],
  ['self-entry', { type: 'self-entry', entryId: 'self-entry-1', waiting: false, phoneCountry: 'FR' }],
  [
    'signature',
    {
      type: 'signature',
      requestId: 'signature-1',
      kind: 'work_order_intake',
      locale: 'fr',
      title: 'Bon de dépôt atelier n° 118',
      summary: 'Révision complète\nVélo : Gravel Alu 54\nRemise prévue le 4 mars',
      consentText: 'J’ai lu et j’accepte les conditions de dépôt.',
      signerName: 'Marie Dupont',
      waiting: false,
    },
  ],
];

await withGalleryBrowser(async (origin, browser) => {
  for (const language of ['fr', 'de']) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const till = await context.newPage();
    await till.goto(`${origin}/e2e/display-channel/index.html`);
    await till.waitForFunction(() => typeof window.openLink === 'function');
    await till.evaluate(() => window.openLink('till'));
    const display = await context.newPage();
    await display.goto(`${origin}/customer-display.html`);
    // The display listens once it has said hello.
    await till.waitForFunction(() => window.heard.some(([message]) => (message as { type: string }).type === 'hello'));
    for (const [name, screen, click] of screens) {
      const shown = name === 'signature' ? { ...screen, locale: language } : screen;
      await till.evaluate((message) => window.post(message), snapshotOf(shown as DisplayScreen, language));
      await display.waitForTimeout(300);
      if (click) await display.click(click);
      await saveScreenshot(display, `${out}display-${name}-${language}.png`, 400);
    }
    await context.close();
  }
});

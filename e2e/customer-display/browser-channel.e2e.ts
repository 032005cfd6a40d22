import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { DisplayMessage } from '../../src/customer-display/protocol/messages';
import { devSuite } from '../support/dev-suite.ts';
import { cartLines, cartScreen, doneScreen, line, snapshotOf } from './snapshots.ts';

// A display pop-up of a till running in a plain browser follows what a stand-in till page posts
// on the shared channel, and its answers reach that page.
const suite = devSuite();
let till: Page;
let display: Page;

const heardByTill = () => till.evaluate(() => window.heard.map(([message]) => message as { type: string }));
const post = (message: DisplayMessage) => till.evaluate((m) => window.post(m), message);

beforeAll(async () => {
  const context = await suite.browser.newContext({ viewport: { width: 1280, height: 720 } });
  till = await context.newPage();
  await till.goto(`${suite.origin}/e2e/display-channel/index.html`);
  await till.waitForFunction(() => typeof window.openLink === 'function');
  await till.evaluate(() => window.openLink('till'));
  display = await context.newPage();
  await display.goto(`${suite.origin}/customer-display.html`);
  await till.waitForFunction(() => window.heard.some(([message]) => (message as { type: string }).type === 'hello'));
});
afterAll(async () => {
  await till?.context().close();
});

describe('the display page on the browser channel, in Chromium', () => {
  test('follows snapshots in seq order, highlights the new line and sends the receipt choice', async () => {
    await post(snapshotOf(cartScreen));
    await display.waitForSelector('[data-screen="cart"]');
    expect(await display.locator('.cd-line').count()).toBe(3);
    expect(await display.locator('.cd-figure__amount').textContent()).toBe('1\u202f963,98\u202f€');

    const grown = snapshotOf({ ...cartScreen, lines: [...cartLines, line(3, 'Sonnette', 900)] });
    const stale = { ...snapshotOf({ type: 'idle' }), seq: grown.seq - 10 };
    await post(grown);
    await post(stale);
    await display.waitForSelector('.cd-line[data-key="line-3"][data-highlight]');
    expect(await display.locator('[data-screen="cart"]').count()).toBe(1);
    expect(await display.evaluate(() => document.documentElement.lang)).toBe('fr');

    await post(snapshotOf(doneScreen(['none', 'print', 'email'])));
    await display.waitForSelector('[data-screen="choice"]');
    expect(await display.locator('.cd-choice__button').evaluateAll((buttons) => buttons.map((b) => b.getAttribute('data-mode')))).toEqual([
      'print',
      'email',
      'none',
    ]);
    await display.click('.cd-choice__button[data-mode="print"]');
    await display.waitForSelector('[data-screen="waiting"]');
    await till.waitForFunction(() => window.heard.some(([m]) => (m as { type: string }).type === 'receipt-choice'));
    const choice = (await heardByTill()).find((message) => message.type === 'receipt-choice');
    expect(choice).toEqual({ v: 1, type: 'receipt-choice', doneId: 'sale-T-42', mode: 'print' });
  });

  test('an e-mail typed on a physical keyboard is checked before it is sent', async () => {
    await post(snapshotOf(doneScreen(['none', 'print', 'email'], 'sale-T-43')));
    await display.click('.cd-choice__button[data-mode="email"]');
    await display.waitForSelector('[data-screen="email-entry"]');
    await display.keyboard.type('Marie.Dupont');
    await display.keyboard.press('Enter');
    await display.waitForSelector('.cd-error:has-text("n’est pas complète")');
    await display.keyboard.type('@exemple.fr');
    await display.keyboard.press('Enter');
    await till.waitForFunction(() => window.heard.some(([m]) => (m as { type: string }).type === 'receipt-email'));
    const sent = (await heardByTill()).filter((message) => message.type === 'receipt-email');
    expect(sent).toEqual([{ v: 1, type: 'receipt-email', doneId: 'sale-T-43', email: 'marie.dupont@exemple.fr', marketingOptIn: false }]);
    expect((await heardByTill()).some((message) => message.type === 'receipt-active')).toBe(true);
  });

  test('in a window 400 px wide the e-mail entry keeps its field and its whole keyboard in view', async () => {
    await display.setViewportSize({ width: 400, height: 640 });
    try {
      await post(snapshotOf(doneScreen(['none', 'print', 'email'], 'sale-T-44')));
      await display.click('.cd-choice__button[data-mode="email"]');
      await display.waitForSelector('[data-screen="email-entry"]');
      await display.screenshot({ path: new URL('../.artifacts/display-email-400-fr.png', import.meta.url).pathname });
      const inView = (selector: string) =>
        display.locator(selector).evaluateAll((elements) =>
          elements.every((element) => {
            const box = element.getBoundingClientRect();
            return box.top >= 0 && box.bottom <= window.innerHeight && box.left >= 0 && box.right <= window.innerWidth;
          }),
        );
      expect(await inView('.cd-typed')).toBe(true);
      // Every key but the domain shortcuts, which slide sideways within their row.
      expect(await inView('.cd-keyboard > .cd-key-row:not(:first-child) .cd-key')).toBe(true);
      expect(await inView('.cd-keyboard > .cd-key-row:first-child')).toBe(true);
    } finally {
      await display.setViewportSize({ width: 1280, height: 720 });
    }
  });

  test('a message of another protocol version shows the idle screen', async () => {
    await post(snapshotOf(cartScreen));
    await display.waitForSelector('[data-screen="cart"]');
    await post({ ...snapshotOf(cartScreen), v: 2 } as never);
    await display.waitForSelector('[data-screen="idle"]');
    expect(await display.locator('.cd-idle__shop').textContent()).toBe('Vélos Martin');
  });
});

describe('the customer’s own screens on the browser channel, in Chromium', () => {
  test('the contact form capitalises names typed in lower case and sends the trimmed draft', async () => {
    await post(snapshotOf({ type: 'self-entry', entryId: 'self-entry-7', waiting: false, phoneCountry: 'FR' }));
    await display.waitForSelector('[data-screen="self-entry"]');
    await display.keyboard.type('jean-pierre');
    await display.keyboard.press('Enter');
    await display.keyboard.type("d'arc");
    await display.keyboard.press('Enter');
    await display.keyboard.press('Enter');
    await display.keyboard.type('0612345678');
    expect(await display.locator('.cd-field[data-field="phone"] .cd-field__value').textContent()).toBe('+33 06 12 34 56 78');
    await display.keyboard.press('Enter');
    await display.waitForSelector('[data-screen="self-entry-wait"]');
    const submit = (await heardByTill()).find((message) => message.type === 'self-entry-submit') as { draft?: object } | undefined;
    expect(submit?.draft).toEqual({
      firstName: 'Jean-Pierre',
      lastName: "D'Arc",
      email: '',
      phoneCountry: 'FR',
      phoneNational: '0612345678',
      marketingOptIn: false,
      field: 'phone',
    });
    expect(await display.locator('.cd-recap').textContent()).toContain('+33 6 12 34 56 78');
  });

  test('two quick strokes on the signature pad send one signing signal, and a drawn signature is sent in its text form', async () => {
    await post(
      snapshotOf({
        type: 'signature',
        requestId: 'signature-9',
        kind: 'bike_handover',
        locale: 'de',
        title: 'Übergabe',
        summary: 'Gravel Alu 54',
        consentText: 'Ich bestätige den Empfang.',
        signerName: 'Jörg Ämmer',
        waiting: false,
      }),
    );
    const pad = display.locator('.tv-signature-pad canvas');
    await pad.waitFor();
    expect(await display.evaluate(() => document.documentElement.lang)).toBe('de');
    const box = (await pad.boundingBox())!;
    for (const row of [0.3, 0.6]) {
      await display.mouse.move(box.x + box.width * 0.1, box.y + box.height * row);
      await display.mouse.down();
      for (let step = 1; step <= 12; step += 1) await display.mouse.move(box.x + box.width * (0.1 + step * 0.06), box.y + box.height * row);
      await display.mouse.up();
    }
    await display.click('button:text-is("Unterschrift bestätigen")');
    await display.waitForSelector('[role="alert"]:has-text("Kreuzen Sie")');
    await display.check('.cd-consent input');
    await display.click('button:text-is("Unterschrift bestätigen")');
    await display.waitForSelector('[data-screen="signature-wait"]');
    const heard = await heardByTill();
    expect(heard.filter((message) => message.type === 'signature-active')).toHaveLength(1);
    const submit = heard.find((message) => message.type === 'signature-submit') as { method?: string; signature?: { strokes: string[] } };
    expect(submit.method).toBe('drawn');
    expect(submit.signature!.strokes).toHaveLength(2);
  });
});

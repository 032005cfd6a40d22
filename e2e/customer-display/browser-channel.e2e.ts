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

  test('a message of another protocol version shows the idle screen', async () => {
    await post(snapshotOf(cartScreen));
    await display.waitForSelector('[data-screen="cart"]');
    await post({ ...snapshotOf(cartScreen), v: 2 } as never);
    await display.waitForSelector('[data-screen="idle"]');
    expect(await display.locator('.cd-idle__shop').textContent()).toBe('Vélos Martin');
  });
});

import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import type { DisplaySide } from '../src/customer-display/protocol/display-link';
import { DEFAULT_DISPLAY_SHOP_SETTINGS, type DisplayMessage } from '../src/customer-display/protocol/messages';
import { devSuite } from './support/dev-suite.ts';

const suite = devSuite();

async function openSide(side: DisplaySide, options: { noChannel?: boolean } = {}): Promise<Page> {
  const context = suite.browser.contexts()[0] ?? (await suite.browser.newContext());
  const page = await context.newPage();
  if (options.noChannel) await page.addInitScript(() => Reflect.deleteProperty(window, 'BroadcastChannel'));
  await page.goto(`${suite.origin}/e2e/display-channel/index.html`);
  await page.waitForFunction(() => typeof window.openLink === 'function');
  await page.evaluate((s) => window.openLink(s), side);
  return page;
}

const snapshot: DisplayMessage = {
  v: 1,
  type: 'snapshot',
  seq: 1_700_000_000_000,
  snapshot: {
    shop: {
      name: 'Vélos Martin',
      logoUrl: null,
      settings: { ...DEFAULT_DISPLAY_SHOP_SETTINGS },
    },
    money: { currency: 'EUR', locale: 'fr-FR', legalCountryCode: 'FR' },
    screen: { type: 'idle' },
  },
};
const hello: DisplayMessage = { v: 1, type: 'hello' };

const heard = (page: Page) => page.evaluate(() => window.heard);
/** Channel messages are delivered as tasks: a message still on its way arrives well within this. */
const delivered = (page: Page) => page.waitForTimeout(200);

describe('browser channel between a till and its displays, in Chromium', () => {
  test('a till hears only display messages and a display only snapshots, each from the local source', async () => {
    const till = await openSide('till');
    const otherTill = await openSide('till');
    const display = await openSide('display');
    const otherDisplay = await openSide('display');

    await till.evaluate((m) => window.post(m), snapshot);
    await display.evaluate((m) => window.post(m), hello);
    await display.evaluate(() => window.post({ v: 1, type: 'receipt-choice', doneId: 'sale-T-7', mode: 'print' }));
    // Values that are no messages, sent straight on the channel by some other script of the origin.
    await otherDisplay.evaluate(() => {
      const raw = new BroadcastChannel('tarvo-customer-display');
      for (const value of [null, 'snapshot', [], { v: 1 }, { type: 5 }]) raw.postMessage(value);
      raw.close();
    });
    await delivered(till);

    const fromDisplay = [
      [hello, 'local'],
      [{ v: 1, type: 'receipt-choice', doneId: 'sale-T-7', mode: 'print' }, 'local'],
    ];
    expect(await heard(till)).toEqual(fromDisplay);
    // Another till on the same channel does not take the first till's snapshot for a display message.
    expect(await heard(otherTill)).toEqual(fromDisplay);
    expect(await heard(display)).toEqual([[snapshot, 'local']]);
    expect(await heard(otherDisplay)).toEqual([[snapshot, 'local']]);

    await display.evaluate(() => window.closeLink());
    await till.evaluate((m) => window.post(m), snapshot);
    await delivered(display);
    expect(await heard(display)).toHaveLength(1);
    for (const page of [till, otherTill, display, otherDisplay]) await page.close();
  });

  test('without a broadcast channel the link does nothing and posting still never fails', async () => {
    const till = await openSide('till', { noChannel: true });
    const errors: Error[] = [];
    till.on('pageerror', (error) => errors.push(error));
    await till.evaluate((m) => window.post(m), snapshot);
    await till.evaluate(() => window.closeLink());
    expect(await heard(till)).toEqual([]);
    expect(errors).toEqual([]);
    await till.close();
  });
});

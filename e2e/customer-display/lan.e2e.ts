import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { launchChromium } from '../support/browser.ts';
import { LanDisplayServer } from '../support/lan-display-server.ts';
import { doneScreen, snapshotOf } from './snapshots.ts';

// A device of the shop's network against the real native LAN server: pairing, frames in,
// answers out, and back to pairing once the till gives its displays a new key.
const KEY = 'shop-display-key_0123456789abcdefABCDEF';
const NEW_KEY = 'another-display-key_0123456789abcdefXYZ';

let server: LanDisplayServer;
let browser: Browser;

beforeAll(async () => {
  server = await LanDisplayServer.start(KEY);
  browser = await launchChromium();
}, 60_000);
afterAll(async () => {
  await browser?.close();
  await server?.stop();
});

const said = (type: string) => server.toTill().filter(({ message }) => message.type === type);
async function waitUntilSaid(type: string, count = 1) {
  await server.waitFor(() => said(type).length >= count);
  return said(type);
}
const storedKey = (page: Page) => page.evaluate(() => window.localStorage.getItem('tarvo.display.key'));

describe('the display page in LAN mode against the native server, in Chromium', () => {
  let device: Page;

  test('the pairing link stores the key, leaves the address bar, and the page gets frames and posts a choice', async () => {
    device = await (await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'fr-FR' })).newPage();
    await device.goto(`${server.origin}/ecran#k=${KEY}`);
    const [hello] = await waitUntilSaid('hello');
    expect(hello!.client).toMatch(/^[0-9a-f]{24}$/);
    expect(device.url()).toBe(`${server.origin}/ecran`);
    expect(await storedKey(device)).toBe(KEY);
    expect(await device.evaluate(() => document.title)).toBe('Tarvo Caisse');

    server.command({ cmd: 'broadcast', frame: JSON.stringify(snapshotOf(doneScreen(['none', 'print', 'qr']))) });
    await device.waitForSelector('[data-screen="choice"]');
    await device.click('.cd-choice__button[data-mode="none"]');
    const [choice] = await waitUntilSaid('receipt-choice');
    expect(choice).toEqual({ client: hello!.client, message: { v: 1, type: 'receipt-choice', doneId: 'sale-T-42', mode: 'none' } });
  });

  test('a new key on the till sends the device back to pairing with its key forgotten', async () => {
    server.command({ cmd: 'rekey', secret: NEW_KEY });
    await device.waitForSelector('[data-screen="pairing"]', { timeout: 15_000 });
    expect(await storedKey(device)).toBeNull();
  });

  test('a device pairs with the code the till shows', async () => {
    const hellos = said('hello').length;
    await device.click('button:text-is("1")');
    for (const digit of '23456') await device.click(`button:text-is("${digit}")`);
    await device.click('button:text-is("Valider")');
    await device.waitForSelector('[role="alert"]:has-text("pas valide")');
    expect(await device.locator('.cd-pairing__box:not(:empty)').count()).toBe(0);

    server.command({ cmd: 'pair' });
    const { pairing } = await server.waitFor((line) => line.pairing !== undefined);
    for (const digit of pairing!.code) await device.click(`.cd-pairing__pad button:text-is("${digit}")`);
    await device.click('button:text-is("Valider")');
    await waitUntilSaid('hello', hellos + 1);
    expect(await storedKey(device)).toBe(NEW_KEY);
    server.command({ cmd: 'broadcast', frame: JSON.stringify(snapshotOf({ type: 'idle' })) });
    await device.waitForSelector('.cd-idle__welcome:has-text("Bienvenue")');
  });
});

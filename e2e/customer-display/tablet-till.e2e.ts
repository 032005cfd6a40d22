import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import Database from 'better-sqlite3';
import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { launchChromium } from '../support/browser.ts';
import { freePort } from '../support/free-port.ts';
import { drawSignature } from '../support/signature-pad.ts';
import { DEMO_EMAIL, StandinProcess } from '../support/standin-process.ts';
import { scannableOf, type ListedArticle } from '../support/till-page.ts';

// The real application under a private Xvfb with the WiFi tablets switched on: a tablet in
// Chromium pairs with the six-digit code its LAN server hands out, stays paired through a reload
// of the till, follows the sale rung up on it, takes the signature of the sale's hand-over that
// the cashier reviews and records once, and goes back to pairing both when the till disconnects
// every tablet and when the tablets option is switched off (the stopped server forgets its key,
// so the tablet's next call is refused).
const repository = resolve(import.meta.dirname, '..', '..');
const app = process.env.TARVO_E2E_APP ?? join(repository, 'build/native/tests/tarvo_e2e_app');
const SECRET = 'tablet-e2e-key_0123456789abcdefABCDEFGH';

interface Step {
  step: string;
  code?: string;
  port?: number;
  clients?: number;
  failure?: string;
}

let standin: StandinProcess;
let documentPort: number;
let browser: Browser;
let xvfb: ChildProcess;
let display: string;
const home = mkdtempSync(join(tmpdir(), 'tarvo-tablet-e2e-'));

/** Xvfb on the first free display number, which it writes out itself. */
async function startXvfb(): Promise<void> {
  xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const number = await new Promise<string>((resolveNumber, reject) => {
    const timer = setTimeout(() => reject(new Error('Xvfb did not start')), 20_000);
    (xvfb.stdio[3] as NodeJS.ReadableStream).once('data', (chunk: Buffer) => {
      clearTimeout(timer);
      resolveNumber(chunk.toString().trim());
    });
  });
  display = `:${number}`;
}

/** The file the desktop was asked to open, noted by a stand-in `xdg-open` the till finds first on its path. */
const openedNote = join(home, 'opened');
function standInOpener(): string {
  const bin = join(home, 'bin');
  mkdirSync(bin, { recursive: true });
  writeFileSync(join(bin, 'xdg-open'), `#!/bin/sh\nprintf %s "$1" > "${openedNote}.part" && mv "${openedNote}.part" "${openedNote}"\n`, { mode: 0o755 });
  return bin;
}

/** The bytes of the file the till opened, once it did: a minute on a busy machine. */
async function openedFile(): Promise<Buffer> {
  for (const started = Date.now(); Date.now() - started < 60_000; await new Promise((wake) => setTimeout(wake, 200))) {
    if (existsSync(openedNote)) return readFileSync(readFileSync(openedNote, 'utf8'));
  }
  throw new Error('the till opened no file');
}

/** The demo owner's token in the shop the till signs in to. */
async function ownerToken(): Promise<string> {
  const login = (await (await fetch(`${standin.url}/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: DEMO_EMAIL, password: standin.password }),
  })).json()) as { ticket: string; establishments: { id: string; name: string }[] };
  const shop = login.establishments.find(({ name }) => name === 'Cycles Démo')!;
  const picked = (await (await fetch(`${standin.url}/auth/login/establishment`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ ticket: login.ticket, establishment_id: shop.id }),
  })).json()) as { access_token: string };
  return picked.access_token;
}

beforeAll(async () => {
  if (!existsSync(app)) throw new Error(`no application at ${app}: build the native side first (make test)`);
  // The document store on a port of the test's own, which the till's HTTP client is told to reach.
  documentPort = await freePort();
  standin = new StandinProcess(await freePort(), { TARVO_STANDIN_DOCUMENT_PORT: String(documentPort) });
  await standin.start();
  await startXvfb();
  browser = await launchChromium();
}, 120_000);
afterAll(async () => {
  await browser?.close();
  xvfb?.kill('SIGTERM');
  await standin?.dispose();
  rmSync(home, { recursive: true, force: true });
});

test('a tablet pairs by the code, stays paired through a till reload, follows the sale, signs its hand-over, and goes back to pairing on disconnect all', async () => {
  const token = await ownerToken();
  const db = new Database(join(standin.dataDir, 'standin.sqlite'));
  db.prepare('UPDATE establishments SET customer_signature_enabled = 1').run();
  const products = (await (await fetch(`${standin.url}/products`, { headers: { Authorization: `Bearer ${token}` } })).json()) as ListedArticle[];
  const [article] = scannableOf(products);
  const port = await freePort();
  const config = { email: DEMO_EMAIL, password: standin.password, secret: SECRET, port, service: standin.url, barcode: article!.barcode, article: article!.name };
  const driver = join(home, 'tablet-driver.js');
  writeFileSync(driver, readFileSync(join(import.meta.dirname, 'tablet-driver.js'), 'utf8').replace('__CONFIG__', JSON.stringify(config)));

  const till = spawn('dbus-run-session', ['--', app, driver, '--service', standin.url, '--files', `http://localhost:${documentPort}`], {
    env: {
      ...process.env,
      PATH: `${standInOpener()}:${process.env.PATH}`,
      DISPLAY: display,
      HOME: home,
      XDG_CONFIG_HOME: join(home, 'config'),
      XDG_DATA_HOME: join(home, 'data'),
      XDG_CACHE_HOME: join(home, 'cache'),
      WEBKIT_DISABLE_COMPOSITING_MODE: '1',
      NO_AT_BRIDGE: '1',
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const steps: Step[] = [];
  const output: string[] = [];
  const waiters = new Set<() => void>();
  const read = (line: string) => {
    const at = line.indexOf('E2E {');
    if (at >= 0) steps.push(JSON.parse(line.slice(at + 4)) as Step);
    else output.push(line);
    for (const wake of [...waiters]) wake();
  };
  createInterface({ input: till.stdout! }).on('line', read);
  createInterface({ input: till.stderr! }).on('line', read);
  // Each step has a minute and a half on a busy machine; a step that does not come says what the till printed.
  const stepOf = (name: string) =>
    new Promise<Step>((resolveStep, reject) => {
      const timer = setTimeout(() => reject(new Error(`no ${name} step after ${JSON.stringify(steps)}:\n${output.slice(-60).join('\n')}`)), 90_000);
      const check = () => {
        const failure = steps.find(({ step }) => step === 'failure');
        if (failure) return reject(new Error(`${JSON.stringify(failure)}\n${output.slice(-40).join('\n')}`));
        const found = steps.find(({ step }) => step === name);
        if (found) {
          waiters.delete(check);
          clearTimeout(timer);
          resolveStep(found);
        }
      };
      waiters.add(check);
      check();
    });

  // The go-ahead travels through the shop's display record, which the driver watches.
  const goAhead = async (word: string) => {
    const headers = { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` };
    const record = await (await fetch(`${standin.url}/establishments/me/customer-display`, { headers })).json();
    const put = await fetch(`${standin.url}/establishments/me/customer-display`, { method: 'PUT', headers, body: JSON.stringify({ ...record, welcome_line_2: word }) });
    expect(put.status).toBe(200);
  };

  try {
    // The port asked for, unless a connection of this busy machine took it first and the server fell back to another.
    const { code, port: bound } = await stepOf('pairing');
    const tablet = await (await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'fr-FR' })).newPage();
    await tablet.goto(`http://127.0.0.1:${bound}/ecran`);
    await tablet.waitForSelector('[data-screen="pairing"]');
    for (const digit of code!) await tablet.click(`.cd-pairing__pad button:text-is("${digit}")`);
    await tablet.click('button:text-is("Valider")');
    // Paired, the tablet says hello and the till answers with its current screen: the shop's welcome.
    await tablet.waitForSelector('.cd-idle__shop:has-text("Cycles Démo")', { timeout: 30_000 });
    expect(await tablet.evaluate(() => window.localStorage.getItem('tarvo.display.key'))).toBe(SECRET);

    await stepOf('paired');

    // A reload of the till hands the running server the same key: the tablet's stream stays.
    await goAhead('reload');
    expect((await stepOf('reloaded')).clients).toBe(1);
    expect(await tablet.evaluate(() => window.localStorage.getItem('tarvo.display.key'))).toBe(SECRET);
    expect(await tablet.locator('[data-screen="pairing"]').count()).toBe(0);

    await stepOf('scanned');
    await tablet.waitForSelector(`text=${article!.name}`, { timeout: 30_000 });

    // The recorded sale's hand-over is signed on the tablet, over the LAN link.
    await goAhead('sign');
    await stepOf('signing');
    await tablet.waitForSelector('[data-screen="signature"]', { timeout: 30_000 });
    await drawSignature(tablet);
    await tablet.locator('.cd-consent input').check();
    await tablet.locator('.cd-signature__submit').click();
    await tablet.waitForSelector('[data-screen="signature-wait"]');
    await stepOf('recorded');
    const recorded = db.prepare('SELECT kind, outcome, channel, method, png FROM signature_evidences').all() as { png: Buffer }[];
    expect(recorded).toEqual([{ kind: 'bike_handover', outcome: 'signed', channel: 'lan_display', method: 'drawn', png: expect.any(Buffer) }]);
    await tablet.waitForSelector('[data-screen="signature-wait"]', { state: 'detached', timeout: 30_000 });
    // Opened once ready: the till saved the signed copy and handed it to the desktop.
    await stepOf('opened');
    const copy = (await openedFile()).toString('latin1');
    expect(copy.slice(0, 5)).toBe('%PDF-');
    // The copy draws the signature as signed: an image of the stored PNG's size (its header's width and height).
    const { png } = recorded[0]!;
    expect(copy).toContain(`/Subtype /Image /Width ${png.readUInt32BE(16)} /Height ${png.readUInt32BE(20)} `);

    const paired = () => tablet.evaluate(() => window.localStorage.getItem('tarvo.display.key'));
    await goAhead('disconnect');
    await stepOf('disconnected');
    await tablet.waitForSelector('[data-screen="pairing"]', { timeout: 30_000 });
    expect(await paired()).toBeNull();

    await goAhead('pair-again');
    const { code: again } = await stepOf('pairing-again');
    for (const digit of again!) await tablet.click(`.cd-pairing__pad button:text-is("${digit}")`);
    await tablet.click('button:text-is("Valider")');
    await stepOf('paired-again');
    const newKey = await paired();
    expect(newKey).toMatch(/^[A-Za-z0-9_-]{43}$/);

    await goAhead('off');
    await stepOf('stopped');
    await tablet.waitForSelector('[data-screen="pairing"]', { timeout: 30_000 });
    expect(await paired()).toBeNull();
  } finally {
    till.kill('SIGTERM');
    db.close();
  }
}, 240_000);

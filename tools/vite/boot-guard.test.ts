import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { launchChromium } from '../../e2e/support/browser.ts';
import { bootGuardScripts } from './boot-guard.ts';

// Pages of the till's shape: the guard first in the head, then a module entry that may fail.
const files: Record<string, string> = {
  '/throws.js': "throw new Error('entry exploded');",
  '/mounts-then-throws.js': "document.getElementById('root').append('till'); throw new Error('later fault');",
  '/throws-twice.js': "setTimeout(() => { throw new Error('second'); }); throw new Error('first');",
};

function page(entry: string): string {
  return `<!doctype html><html><head><meta charset="UTF-8" />${bootGuardScripts()}
    <script type="module" src="${entry}"></script></head><body><div id="root"></div></body></html>`;
}

let server: Server;
let origin: string;
let browser: Browser;

beforeAll(async () => {
  server = createServer((request, response) => {
    const url = new URL(request.url ?? '/', 'http://x');
    if (url.pathname === '/page') {
      response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end(page(url.searchParams.get('entry') ?? ''));
    } else if (files[url.pathname]) {
      response.writeHead(200, { 'content-type': 'text/javascript' }).end(files[url.pathname]);
    } else {
      response.writeHead(404).end();
    }
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await new Promise((resolve) => server?.close(resolve));
});

async function open(entry: string, setup: (page: Page) => Promise<unknown> = async () => {}): Promise<Page> {
  const tab = await browser.newPage();
  await setup(tab);
  await tab.goto(`${origin}/page?entry=${encodeURIComponent(entry)}`);
  await tab.waitForTimeout(150);
  return tab;
}

const rootText = (tab: Page) => tab.locator('#root').innerText();

describe('boot-failure screen', () => {
  test('a missing entry script names the file', async () => {
    const tab = await open('/missing.js');
    expect(await tab.locator('h1').innerText()).toBe("La caisse n'a pas pu démarrer");
    expect(await tab.locator('pre').innerText()).toBe(`Failed to load ${origin}/missing.js`);
    expect(await tab.locator('button').allInnerTexts()).toEqual(['Redémarrer']);
  });

  test('a throw while the entry is evaluated shows message, file and line; only the first error paints', async () => {
    const tab = await open('/throws-twice.js');
    await tab.waitForTimeout(100);
    expect(await tab.locator('pre').innerText()).toBe(`Uncaught Error: first\n${origin}/throws-twice.js:1`);
    expect(await tab.locator('h1').count()).toBe(1);
  });

  test('an error after the interface mounted paints nothing', async () => {
    const tab = await open('/mounts-then-throws.js');
    expect(await rootText(tab)).toBe('till');
  });

  test.for([
    ['en', 'The till could not start'],
    ['pl', 'Nie udało się uruchomić kasy'],
    ['xx', "La caisse n'a pas pu démarrer"],
  ])('language %s', async ([language, heading]) => {
    const tab = await open('/throws.js', (t) =>
      t.addInitScript((value) => window.localStorage.setItem('caisse.language', value), language));
    expect(await tab.locator('h1').innerText()).toBe(heading);
  });

  test('a detail is shown as text, never as markup', async () => {
    files['/markup.js'] = "throw new Error('<img src=x onerror=alert(1)>');";
    const tab = await open('/markup.js');
    expect(await tab.locator('pre img').count()).toBe(0);
    expect(await tab.locator('pre').innerText()).toContain('<img src=x onerror=alert(1)>');
  });

  test.for([
    ['resolves', 'Aucune mise à jour disponible.'],
    ['rejects', 'UPDATE_ALREADY_RUNNING'],
  ])('inside the host the update button asks for an update (%s)', async ([outcome, status]) => {
    const tab = await open('/throws.js', (t) =>
      t.addInitScript((answer) => {
        const calls: unknown[] = [];
        (window as unknown as { calls: unknown[] }).calls = calls;
        (window as unknown as { __TARVO_HOST__: unknown }).__TARVO_HOST__ = {
          invoke: (command: string, args: unknown) => {
            calls.push([command, args]);
            return answer === 'resolves' ? Promise.resolve(false) : Promise.reject(new Error('UPDATE_ALREADY_RUNNING'));
          },
        };
      }, outcome));
    const update = tab.getByRole('button', { name: 'Rechercher une mise à jour' });
    await update.click();
    await expect.poll(() => tab.locator('#root span').innerText()).toBe(status);
    expect(await update.isEnabled()).toBe(true);
    expect(await tab.evaluate(() => (window as unknown as { calls: unknown[] }).calls)).toEqual([['retry_update_now', {}]]);
  });

  test('restart reloads the page', async () => {
    const tab = await open('/throws.js');
    await Promise.all([tab.waitForEvent('load'), tab.getByRole('button', { name: 'Redémarrer' }).click()]);
  });
});

test('the Iterator global is added when missing and is abstract', async () => {
  const tab = await open('/throws.js', (t) => t.addInitScript(() => { delete (globalThis as { Iterator?: unknown }).Iterator; }));
  const result = await tab.evaluate(() => {
    const ctor = (globalThis as unknown as { Iterator: new () => unknown }).Iterator;
    let message = '';
    try { new ctor(); } catch (error) { message = (error as Error).message; }
    const shared = Object.getPrototypeOf(Object.getPrototypeOf([][Symbol.iterator]()));
    return { same: ctor.prototype === shared, constructor: shared.constructor === ctor, message };
  });
  expect(result).toEqual({ same: true, constructor: true, message: 'Abstract class Iterator not directly constructable' });
});

// Screenshots of the customer-display settings section in French and German, on a host bridge
// with three monitors, for looking at by eye:
//   npx tsx e2e/display-settings-screenshots.ts  ->  e2e/.artifacts/display-settings-<lang>-<case>.png
import { mkdirSync } from 'node:fs';
import type { Page } from 'playwright-core';
import { launchChromium } from './support/browser.ts';
import { startDevServer } from './support/dev-server.ts';

const out = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(out, { recursive: true });

/** A Linux host with three monitors; the till is on the middle one and windows open at once. */
function installHost(stored: unknown) {
  const monitors = [
    { name: 'DP-2', position: { x: -1280, y: 0 }, size: { width: 1280, height: 1024 }, scaleFactor: 1 },
    { name: 'eDP-1', position: { x: 0, y: 0 }, size: { width: 1920, height: 1080 }, scaleFactor: 1 },
    { name: 'HDMI-1', position: { x: 1920, y: 0 }, size: { width: 1920, height: 1080 }, scaleFactor: 1 },
  ];
  localStorage.setItem('caisse.customer-display', JSON.stringify(stored));
  const listeners: { event: string; id: number; handler: (e: unknown) => void }[] = [];
  let next = 1;
  const windows = new Set(['main']);
  const answers: Record<string, (args: Record<string, unknown>) => unknown> = {
    'plugin:window|available_monitors': () => monitors,
    'plugin:window|current_monitor': () => monitors[1],
    'plugin:window|primary_monitor': () => monitors[1],
    'plugin:window|get_all_windows': () => [...windows],
    'plugin:window|is_decorated': () => false,
    'plugin:webview|create_webview_window': (args) => {
      const label = (args.options as { label: string }).label;
      windows.add(label);
      setTimeout(() => listeners.filter((l) => l.event === 'window:created').forEach((l) => l.handler({ event: 'window:created', id: l.id, payload: { label } })));
      return null;
    },
  };
  Object.assign(window, {
    __TARVO_HOST__: {
      inHost: true,
      platform: 'linux',
      windowLabel: 'main',
      invoke: async (command: string, args: Record<string, unknown> = {}) => answers[command]?.(args) ?? null,
      listen: async (event: string, handler: (e: unknown) => void) => {
        listeners.push({ event, id: next, handler });
        return next++;
      },
      unlisten: async () => {},
      emit: async () => {},
      emitTo: async () => {},
    },
  });
}

const cases: Record<string, unknown> = {
  off: { enabled: false },
  shown: { enabled: true, monitor: { name: 'HDMI-1', x: 1920, y: 0, width: 1920, height: 1080 } },
  unplugged: { enabled: true, monitor: { name: 'VGA-1', x: 3840, y: 0, width: 1024, height: 768 } },
  window: { enabled: true, placement: 'window' },
};

async function shoot(page: Page, file: string) {
  await page.waitForSelector('body[data-ready="true"]');
  await page.evaluate(() => document.fonts.ready);
  await page.waitForTimeout(600);
  await page.screenshot({ path: file, fullPage: true });
  console.log(file);
}

const { server, origin } = await startDevServer();
const browser = await launchChromium();
try {
  for (const lang of ['fr', 'de']) {
    for (const [name, stored] of Object.entries(cases)) {
      const page = await browser.newPage({ viewport: { width: 900, height: 720 } });
      // tsx keeps function names through a helper the page lacks; the shim stands in for it.
      await page.addInitScript({ content: `var __name = (f) => f; (${installHost.toString()})(${JSON.stringify(stored)});` });
      await page.goto(`${origin}/e2e/gallery/display-settings.html?lang=${lang}`);
      await shoot(page, `${out}display-settings-${lang}-${name}.png`);
      await page.close();
    }
  }
} finally {
  await browser.close();
  await server.close();
}

// Screenshots of the customer-display settings page in French and German, on a host bridge with
// three monitors and a LAN display server, for looking at by eye:
//   npx tsx e2e/display-settings-screenshots.ts  ->  e2e/.artifacts/display-settings-<lang>-<case>.png
import { mkdirSync } from 'node:fs';
import type { Page } from 'playwright-core';
import { saveScreenshot, withGalleryBrowser } from './support/screenshot-run.ts';

const out = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(out, { recursive: true });

/** A Linux host with three monitors; the till is on the middle one and windows open at once. */
function installHost(stored: unknown, lan: Record<string, unknown> | null) {
  sessionStorage.setItem('jwt', 'gallery-token');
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
    lan_display_start: () => lan,
    lan_display_status: () => lan,
    lan_display_open_pairing: () => ({ code: '042917', expiresAtMs: Date.now() + 272_000 }),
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

const running = { running: true, port: 47815, ip: '192.168.1.20', ipIsPrivate: true, clients: [{ id: 'tab-1', sinceMs: 1 }, { id: 'tab-2', sinceMs: 2 }], pairing: null };
const record = { welcome_line_1: 'Bienvenue chez Cycles Démo', welcome_line_2: 'Réparations en 48 h', thanks_message: 'Merci et à bientôt !', review_url: 'https://avis.example/cycles', review_caption: 'Votre avis compte', offer_self_entry: true, offer_language_menu: true, offer_receipt_email: true, offer_receipt_qr: false };

interface Case {
  stored: unknown;
  lan?: Record<string, unknown>;
  query?: string;
  act?: (page: Page) => Promise<void>;
  /** The whole page, or only what a 1024 by 768 window shows. */
  fullPage?: boolean;
}

const cases: Record<string, Case> = {
  off: { stored: { enabled: false } },
  shown: { stored: { enabled: true, tablets: true, monitor: { name: 'HDMI-1', x: 1920, y: 0, width: 1920, height: 1080 } }, lan: running, query: `record=${encodeURIComponent(JSON.stringify(record))}` },
  unplugged: { stored: { enabled: true, monitor: { name: 'VGA-1', x: 3840, y: 0, width: 1024, height: 768 } } },
  window: { stored: { enabled: true, placement: 'window' } },
  'no-address': { stored: { tablets: true }, lan: { ...running, ip: null, ipIsPrivate: false, clients: [] } },
  pairing: { stored: { tablets: true }, lan: running, act: (page) => page.getByTestId('lan-devices-pair').click() },
  review: {
    stored: { enabled: false },
    act: async (page) => {
      await page.getByTestId('display-custom-review_url').fill('http://avis.example');
      await page.getByTestId('display-custom-thanks_message').focus();
      await page.getByTestId('display-custom-thanks_message').fill('Merci, à très vite chez nous');
      await page.getByTestId('settings-save-bar').waitFor();
    },
  },
  operator: { stored: { enabled: false }, query: `role=operator&record=${encodeURIComponent(JSON.stringify(record))}` },
};

await withGalleryBrowser(async (origin, browser) => {
  for (const lang of ['fr', 'de']) {
    for (const [name, { stored, lan, query, act, fullPage = false }] of Object.entries(cases)) {
      const page = await browser.newPage({ viewport: { width: 1024, height: 768 } });
      // tsx keeps function names through a helper the page lacks; the shim stands in for it.
      await page.addInitScript({ content: `var __name = (f) => f; (${installHost.toString()})(${JSON.stringify(stored)}, ${JSON.stringify(lan ?? null)});` });
      await page.goto(`${origin}/e2e/gallery/display-settings.html?lang=${lang}${query ? `&${query}` : ''}`);
      await page.waitForSelector('body[data-ready="true"]');
      await page.getByTestId('display-custom').waitFor();
      await act?.(page);
      await saveScreenshot(page, `${out}display-settings-${lang}-${name}.png`, 600, { fullPage });
      await page.close();
    }
  }
});

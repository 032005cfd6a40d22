import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { firstTileOnOpenTill } from './support/till-page.ts';
import { adoptRegister, freshTill, signInAndPickShop, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
// Screenshots for looking at by eye, kept out of the repository.
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

type Checks = { count: number; offer: unknown };

/** The stand-in started again on its data with these settings. */
async function restartStandin(settings: Record<string, string>): Promise<void> {
  await suite.standin.stop();
  suite.standin.settings = settings;
  await suite.standin.start();
}

/**
 * A host for the page that knows only its version and an updater that offers what the test puts
 * in `__updateChecks.offer` (nothing at first): the till then sends `X-Client-Version`, as the
 * desktop till does, and its update checks are counted.
 */
async function withVersionedHost(page: Page, version: string): Promise<void> {
  await page.addInitScript((running) => {
    const checks: Checks = { count: 0, offer: null };
    (window as unknown as { __updateChecks: Checks }).__updateChecks = checks;
    (window as unknown as { __TARVO_HOST__: unknown }).__TARVO_HOST__ = {
      inHost: true,
      platform: 'browser',
      windowLabel: 'main',
      invoke: async (command: string) => {
        if (command === 'plugin:app|version') return running;
        if (command === 'plugin:updater|check') {
          checks.count += 1;
          return checks.offer;
        }
        throw new Error(`NOT_IN_THIS_TEST: ${command}`);
      },
      listen: async () => 0,
      unlisten: async () => {},
      emit: async () => {},
      emitTo: async () => {},
    };
  }, version);
}

test('raising the service’s minimum version: the next call answers 426 and the forced dialog waits for a release, with its retry', async () => {
  const { page, pageErrors } = await freshTill(suite);
  await withVersionedHost(page, '1.0.0');
  await page.reload();
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Comptoir');
  expect(await page.getByTestId('forced-update').count()).toBe(0);

  await restartStandin({ TARVO_STANDIN_MIN_CLIENT_VERSION: '1.1.0' });
  const refused = page.waitForResponse((response) => response.status() === 426);
  // The heartbeat is the next call.
  await page.clock.fastForward(60_000);
  expect(await (await refused).text()).toContain('TILL_VERSION_UNSUPPORTED');

  const dialog = page.getByTestId('forced-update');
  await dialog.filter({ hasText: 'Mise à jour nécessaire' }).waitFor();
  await page.getByTestId('forced-update-waiting').filter({ hasText: 'La mise à jour est en cours de publication.' }).waitFor();
  // Not closable: Escape leaves it there.
  await page.keyboard.press('Escape');
  expect(await dialog.isVisible()).toBe(true);
  const checksBefore = await page.evaluate(() => (window as unknown as { __updateChecks: Checks }).__updateChecks.count);
  await page.getByTestId('forced-update-retry').click();
  await page.waitForFunction((before) => (window as unknown as { __updateChecks: Checks }).__updateChecks.count > before, checksBefore);
  expect(pageErrors).toEqual([]);
  await page.context().close();
  await restartStandin({});
});

test('an update found during a sale waits on the top bar’s badge and opens by itself once the ticket is cleared', async () => {
  // The notes the prompt sums up, in the stand-in's release folder.
  mkdirSync(join(suite.standin.dataDir, 'releases'), { recursive: true });
  writeFileSync(
    join(suite.standin.dataDir, 'releases', 'history.json'),
    JSON.stringify({ versions: [{ version: '1.1.0', date: '2026-12-20', notes: '• 🧾 Tickets : réimprimés depuis la liste — à la caisse\n• Recherche : sans accents' }] }),
  );
  const { page, pageErrors } = await freshTill(suite);
  await page.setViewportSize({ width: 1024, height: 768 });
  await withVersionedHost(page, '1.0.0');
  await page.reload();
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Comptoir');
  await firstTileOnOpenTill(page);

  // Published now; the service tells the till, whose check waits out the 30 s since its first.
  await page.evaluate(() => {
    (window as unknown as { __updateChecks: Checks }).__updateChecks.offer = { version: '1.1.0', currentVersion: '1.0.0', date: null, body: '' };
  });
  const pushed = await fetch(`${suite.standin.url}/testing/app-update`, { method: 'POST' });
  expect(pushed.ok).toBe(true);
  await page.clock.fastForward(30_000);
  const badge = page.getByTestId('update-badge');
  await badge.filter({ hasText: 'Mise à jour disponible' }).waitFor();
  expect(await page.getByTestId('update-prompt').count()).toBe(0);
  await page.getByTestId('top-bar').screenshot({ path: `${artifacts}updates-fr-top-bar.png` });

  await page.getByTestId('clear-ticket').click();
  await page.getByTestId('confirm-clear').click();
  const digest = page.getByTestId('update-digest');
  await digest.waitFor();
  expect(await digest.textContent()).toContain('Vous êtes en 1.0. Voici ce qui change jusqu’à la 1.1.');
  expect(await badge.count()).toBe(0);
  await page.screenshot({ path: `${artifacts}updates-fr-prompt-over-till.png` });

  // "Plus tard": the badge again, and the prompt stays away.
  await page.getByTestId('update-later').click();
  await badge.waitFor();
  expect(await page.getByTestId('update-prompt').count()).toBe(0);
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

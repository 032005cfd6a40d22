import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { adoptRegister, freshTill, signInAndPickShop, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();

/**
 * A host for the page that knows only its version and an updater that finds nothing: the till
 * then sends `X-Client-Version`, as the desktop till does, and its update checks are counted.
 */
async function withVersionedHost(page: Page, version: string): Promise<void> {
  await page.addInitScript((running) => {
    const checks = { count: 0 };
    (window as unknown as { __updateChecks: typeof checks }).__updateChecks = checks;
    (window as unknown as { __TARVO_HOST__: unknown }).__TARVO_HOST__ = {
      inHost: true,
      platform: 'browser',
      windowLabel: 'main',
      invoke: async (command: string) => {
        if (command === 'plugin:app|version') return running;
        if (command === 'plugin:updater|check') {
          checks.count += 1;
          return null;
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

  await suite.standin.stop();
  suite.standin.settings = { TARVO_STANDIN_MIN_CLIENT_VERSION: '1.1.0' };
  await suite.standin.start();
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
  const checksBefore = await page.evaluate(() => (window as unknown as { __updateChecks: { count: number } }).__updateChecks.count);
  await page.getByTestId('forced-update-retry').click();
  await page.waitForFunction((before) => (window as unknown as { __updateChecks: { count: number } }).__updateChecks.count > before, checksBefore);
  expect(pageErrors).toEqual([]);
  await page.context().close();
  suite.standin.settings = {};
});

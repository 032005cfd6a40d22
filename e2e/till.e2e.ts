import { expect, test } from 'vitest';
import { crashPage, openTill } from './support/browser.ts';
import { tillSuite } from './support/till-suite.ts';

const suite = tillSuite();

test('the till page boots and talks to the stand-in from its own origin', async () => {
  const token = await suite.standin.signIn();
  const { page, pageErrors } = await openTill(suite.browser, suite.tillUrl, token);
  await page.locator('.connectivity--online').waitFor({ state: 'attached' });
  await expect
    .poll(() =>
      page.evaluate(() => (JSON.parse(localStorage.getItem('tarvo.diagnostics.v1') ?? '[]') as { kind: string }[]).filter((entry) => entry.kind === 'boot')),
    )
    .toEqual([expect.objectContaining({ version: 'web' })]);
  // A signed-in request with the till's headers passes the stand-in's CORS preflight.
  const me = await page.evaluate(
    async ([url, bearer]) => {
      const response = await fetch(`${url}/users/me`, { headers: { Authorization: `Bearer ${bearer}`, 'X-Client-Version': 'web' } });
      return { status: response.status, body: (await response.json()) as { email: string; role: string } };
    },
    [suite.standin.url, token] as const,
  );
  expect(me).toEqual({ status: 200, body: expect.objectContaining({ email: 'owner@demo.tarvo.test', role: 'owner' }) });
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

test('a crash in the page reaches POST /diagnostics with personal data masked', async () => {
  const token = await suite.standin.signIn();
  const { page } = await openTill(suite.browser, suite.tillUrl, token);
  await page.locator('.connectivity--online').waitFor({ state: 'attached' });
  await crashPage(page, 'ticket for jeanne.dupont@exemple.fr, 06 12 34 56 78 failed');
  const reports = async () => {
    const response = await fetch(`${suite.standin.url}/diagnostics`, { headers: { Authorization: `Bearer ${token}` } });
    return ((await response.json()) as { reports: { kind: string; message: string; entries: string[]; platform: string }[] }).reports;
  };
  await expect.poll(reports, { timeout: 10_000 }).toHaveLength(1);
  const [report] = await reports();
  expect(report).toMatchObject({ kind: 'error', message: expect.stringContaining('ticket for [email], [phone] failed'), platform: 'web' });
  expect(JSON.stringify(report)).not.toMatch(/jeanne|06 12 34/);
  expect(report!.entries.some((line) => line.includes('CRASH'))).toBe(true);
  await page.context().close();
});

test('the indicator goes offline when the stand-in stops and comes back when it returns', async () => {
  const token = await suite.standin.signIn();
  const { page } = await openTill(suite.browser, suite.tillUrl, token);
  await page.locator('.connectivity--online').waitFor({ state: 'attached' });
  await suite.standin.stop();
  // The crash report is the request that finds the service gone.
  await crashPage(page, 'fault while the service is away');
  await page.locator('.connectivity--offline').waitFor({ timeout: 10_000 });

  await suite.standin.start();
  await page.locator('.connectivity--back').waitFor({ timeout: 15_000 });
  await page.locator('.connectivity--online').waitFor({ state: 'attached', timeout: 5_000 });
  await page.context().close();
});

import { mkdirSync } from 'node:fs';
import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { callFromPage, tillWithOpenDrawer } from './support/till-page.ts';
import { chooseLanguage, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

/** Changes one sealed entry behind the service's back, through its test-only route. */
function alterEntry(page: Page, id: string): Promise<number> {
  return page.evaluate(
    async ([url, id]) => {
      const response = await fetch(`${url}/testing/tamper`, {
        method: 'POST',
        headers: { Authorization: `Bearer ${sessionStorage.getItem('jwt')}`, 'Content-Type': 'application/json' },
        body: JSON.stringify({ log: 'journal', id, action: 'alter' }),
      });
      return response.status;
    },
    [suite.standin.url, id] as const,
  );
}

test('the month verifies intact; once an entry is altered the verification finds it at its place and the intact badge goes', async () => {
  const { page, pageErrors } = await tillWithOpenDrawer(suite);
  await page.setViewportSize({ width: 1024, height: 768 });
  await page.getByTestId('rail-journal').click();
  await page.getByTestId('journal-chain-ok').waitFor();

  const verdict = page.getByTestId('journal-verify-verdict');
  await page.getByTestId('journal-verify-run').click();
  await verdict.filter({ hasText: 'Journal intègre' }).waitFor();
  expect(await verdict.textContent()).toMatch(/Journal intègre\d+ écritures? vérifiées?/);

  const now = Date.now();
  const period = `from=${new Date(now - 86_400_000).toISOString()}&to=${new Date(now + 60_000).toISOString()}`;
  const { body: entries } = await callFromPage<{ id: string; sequence_number: number; terminal_label: string }[]>(page, suite.standin.url, `/journal?${period}`);
  const opening = entries.at(-1)!;
  expect(await alterEntry(page, opening.id)).toBe(204);

  await page.getByTestId('journal-verify-run').click();
  await verdict.filter({ hasText: 'Rupture détectée' }).waitFor();
  expect(await verdict.textContent()).toContain('Une écriture a été modifiée');
  expect(await page.getByTestId('journal-verify-place').textContent()).toBe(`Caisse ${opening.terminal_label} · écriture n°${opening.sequence_number}`);
  await page.getByTestId('journal-chain-ok').waitFor({ state: 'detached' });
  await page.getByTestId('journal-verify-run').scrollIntoViewIfNeeded();
  await page.screenshot({ path: `${artifacts}verification-fr.png` });

  await chooseLanguage(page, 'English');
  await page.getByTestId('journal-verify-run').click();
  await verdict.filter({ hasText: 'Break detected' }).waitFor();
  await page.screenshot({ path: `${artifacts}verification-en.png` });
  expect(pageErrors).toEqual([]);
});

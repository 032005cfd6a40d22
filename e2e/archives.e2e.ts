import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync } from 'node:fs';
import type { Download } from 'playwright-core';
import { expect, test } from 'vitest';
import { readZip } from '../standin/src/testing/zip-reader.ts';
import { chooseLanguage, tillInFrenchAtCounter, tillSuite } from './support/till-suite.ts';
import { saleAtTheWorkshop } from './support/workshop-sale.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('a closed day is archived from the closures screen, saved as its days’ ZIP with its manifest, and sent to the accountant', async () => {
  const { page, pageErrors } = await tillInFrenchAtCounter(suite, '#/closures');

  // A helmet sold in cash, and the day closed.
  const { call, token } = await saleAtTheWorkshop(suite, { article: { name: 'Casque', price_cents: 3500 }, opening_float_cents: 10_000 });
  await call('/fiscal-closures/daily/close', token, { body: {} });
  const accountant = await fetch(`${suite.standin.url}/establishments/me/accountant`, {
    method: 'PUT',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: JSON.stringify({ emails: ['compta@cabinet-martin.fr'] }),
  });
  expect(accountant.status).toBe(200);

  await page.evaluate(() => (window.location.hash = '#/closures'));
  await page.getByTestId('closures-archive').click();
  const dialog = page.getByTestId('archive-dialog');
  const [start, end] = [await dialog.getByTestId('archive-start').inputValue(), await dialog.getByTestId('archive-end').inputValue()];
  await dialog.getByTestId('archive-export').click();
  const row = dialog.getByTestId('archive-row').first();
  await row.getByText('En cours').waitFor();
  // Made in the background; the list asks again every 3 seconds.
  await row.getByText('Prête').waitFor({ timeout: 20_000 });
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}archive-dialog-fr.png` });

  // Outside the desktop host the signed address opens in a new tab, which downloads the file.
  const download = new Promise<Download>((resolve) => {
    page.on('download', resolve);
    page.context().on('page', (tab) => tab.on('download', resolve));
  });
  await row.getByTestId('archive-download').click();
  const file = await download;
  expect(file.suggestedFilename()).toBe(`archive-${start}-${end}.zip`);
  const saved = `${artifacts}archive-e2e.zip`;
  await file.saveAs(saved);
  const entries = readZip(readFileSync(saved));
  const manifest = JSON.parse(entries.find((entry) => entry.name === 'manifest.json')!.data.toString('utf8')) as { files: { name: string; sha256: string }[] };
  expect(manifest.files).toEqual(
    entries.filter((entry) => entry.name !== 'manifest.json').map((entry) => expect.objectContaining({ name: entry.name, sha256: createHash('sha256').update(entry.data).digest('hex') })),
  );
  const sealed = JSON.parse(entries[0]!.data.toString('utf8')) as { entry_type: string }[];
  expect(sealed.map((entry) => entry.entry_type)).toContain('sale');

  // The ready archive goes to the accountant as the service keeps it.
  await row.getByTestId('archive-send').click();
  const send = page.getByTestId('accountant-send-dialog');
  await send.getByTestId('accountant-send-file').getByText(`archive-${start}-${end}.zip`).waitFor();
  await page.keyboard.press('Escape');
  await send.waitFor({ state: 'detached' });

  // The archive dialog is still there under it.
  await dialog.getByTestId('archive-close').click();
  await chooseLanguage(page, 'English');
  await page.getByTestId('closures-archive').click();
  await dialog.getByTestId('archive-row').first().getByText('Ready').waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}archive-dialog-en.png` });
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

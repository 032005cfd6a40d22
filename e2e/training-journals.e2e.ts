import { mkdirSync, readFileSync } from 'node:fs';
import type { Download } from 'playwright-core';
import { expect, test } from 'vitest';
import { readZip } from '../standin/src/testing/zip-reader.ts';
import { standinCaller, tillInFrenchAtCounter, tillSuite } from './support/till-suite.ts';
import { saleAtTheWorkshop } from './support/workshop-sale.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('a sale made in training shows only in its training journal, whose chain verifies and whose month is saved as its training archive', async () => {
  const { page, pageErrors } = await tillInFrenchAtCounter(suite, '#/journal');

  // A sale in training, on the twin's own chain.
  const call = standinCaller(suite);
  const token = await suite.standin.signIn();
  const { owners } = await call<{ owners: { id: string }[] }>('/training/options', token);
  const { training_token: training } = await call<{ training_token: string }>('/training/enter', token, { body: { supervisor_user_id: owners[0]!.id } });
  await saleAtTheWorkshop(suite, { token, seller: training, article: { name: 'Bidon', price_cents: 1200 }, opening_float_cents: 10_000 });

  await page.reload();
  const twin = page.getByTestId('training-journal');
  await twin.getByText('2 écritures', { exact: false }).waitFor();
  // The shop's own journal holds nothing of it.
  await page.getByTestId('journal-count').getByText('0 écriture', { exact: true }).waitFor();
  await twin.click();

  const dialog = page.getByTestId('training-journal-dialog');
  await dialog.getByTestId('training-journal-row').first().getByText('Vente').waitFor();
  expect(await dialog.getByTestId('training-journal-row').count()).toBe(2);
  await dialog.getByTestId('training-journal-verify').click();
  await dialog.getByTestId('journal-verify-verdict').getByText('Journal intègre').waitFor();

  const [start, end] = [await dialog.getByTestId('training-export-start').inputValue(), await dialog.getByTestId('training-export-end').inputValue()];
  await dialog.getByTestId('training-export').click();
  const row = dialog.getByTestId('training-export-row').first();
  await row.getByText('En cours').waitFor();
  // Made in the background; the list asks again every 3 seconds.
  await row.getByText('Prête').waitFor({ timeout: 20_000 });

  // Outside the desktop host the signed address opens in a new tab, which downloads the file.
  const download = new Promise<Download>((resolve) => {
    page.on('download', resolve);
    page.context().on('page', (tab) => tab.on('download', resolve));
  });
  await row.getByTestId('training-export-download').click();
  const file = await download;
  expect(file.suggestedFilename()).toBe(`archive-entrainement-${start}-${end}.zip`);
  const saved = `${artifacts}training-archive-e2e.zip`;
  await file.saveAs(saved);
  const sealed = JSON.parse(readZip(readFileSync(saved)).find((entry) => entry.name === 'journal/entries.json')!.data.toString('utf8')) as { entry_type: string }[];
  expect(sealed.map((entry) => entry.entry_type).sort()).toEqual(['sale', 'session_open']);
  expect(pageErrors).toEqual([]);
  await page.context().close();
}, 90_000);

import { expect, test } from 'vitest';
import { tillInFrenchAtCounter, tillSuite } from './support/till-suite.ts';
import { saleAtTheWorkshop } from './support/workshop-sale.ts';

const suite = tillSuite({ standinEnv: { TARVO_STANDIN_TEST_ROUTES: '1' } });

test('a closed day’s Z report, then its FEC file, go to the accountant’s deliverable address, from the closures screen', async () => {
  const { page, pageErrors } = await tillInFrenchAtCounter(suite, '#/clotures');

  // A sale in cash, the day closed, and two addresses of which the second bounced.
  const { call, token } = await saleAtTheWorkshop(suite, { article: { name: 'Casque', price_cents: 3500 } });
  await call('/fiscal-closures/daily/close', token, { body: {} });
  const put = (path: string, body: unknown) =>
    fetch(`${suite.standin.url}${path}`, { method: 'PUT', headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` }, body: JSON.stringify(body) });
  expect((await put('/establishments/me/accountant', { emails: ['compta@cabinet-martin.fr', 'ancienne@cabinet-martin.fr'] })).status).toBe(200);
  await call('/testing/accountant/undeliverable', token, { body: { address: 'ancienne@cabinet-martin.fr' } });
  // The demo shop's chart is left as it comes: its closed day exports without any setup.

  const row = page.getByTestId('closures-row').filter({ hasText: 'Z n°000001' });
  await row.getByTestId('closure-accountant').click();
  await page.getByTestId('closure-accountant-send').click();
  const dialog = page.getByTestId('accountant-send-dialog');
  await dialog.getByTestId('accountant-send-file').getByText(/\.pdf$/).waitFor();
  expect(await dialog.getByTestId('accountant-send-recipients').textContent()).toContain('compta@cabinet-martin.fr');
  expect(await dialog.getByTestId('accountant-send-skipped').textContent()).toContain('ancienne@cabinet-martin.fr');
  await dialog.getByTestId('accountant-send-message').fill('Voici le Z du jour.');
  await dialog.getByTestId('accountant-send-preview-toggle').click();
  await dialog.getByTestId('accountant-send-preview-subject').getByText(/Cycles Démo — .*\.pdf/).waitFor();
  expect(await dialog.frameLocator('[data-testid="accountant-send-preview-frame"]').getByText('Voici le Z du jour.').textContent()).toBe('Voici le Z du jour.');
  await dialog.getByTestId('accountant-send-submit').click();
  await page.getByText('Envoyé à compta@cabinet-martin.fr').waitFor();
  await dialog.waitFor({ state: 'detached' });

  // The same day as FEC, from the accounting export, to the same address.
  await page.getByTestId('closures-accounting-export').click();
  await page.getByTestId('accounting-format-fec').click();
  await page.getByTestId('accounting-export-send').click();
  await dialog.getByTestId('accountant-send-file').getByText(/\.txt$/).waitFor();
  await dialog.getByTestId('accountant-send-submit').click();
  await page.getByText('Envoyé à compta@cabinet-martin.fr').first().waitFor();
  await dialog.waitFor({ state: 'detached' });
  expect(pageErrors).toEqual([]);
});

import { randomUUID } from 'node:crypto';
import { expect, test } from 'vitest';
import { adoptRegister, chooseLanguage, freshTill, signInAndPickShop, standinCaller, tillSuite } from './support/till-suite.ts';

const suite = tillSuite({ standinEnv: { TARVO_STANDIN_TEST_ROUTES: '1' } });

test('a closed day’s Z report, then its FEC file, go to the accountant’s deliverable address, from the closures screen', async () => {
  const { page, pageErrors } = await freshTill(suite, '#/clotures');
  await page.setViewportSize({ width: 1024, height: 768 });
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Comptoir');
  await chooseLanguage(page, 'Français');

  // A sale in cash, the day closed, and two addresses of which the second bounced.
  const call = standinCaller(suite);
  const token = await suite.standin.signIn();
  const { registers } = await call<{ registers: { id: string; label: string }[] }>('/terminals', token);
  const atelier = registers.find((register) => register.label === 'Atelier')!;
  const { register_token: register } = await call<{ register_token: string }>('/terminals/adopt', token, { body: { terminal_id: atelier.id, takeover: true } });
  await call('/sessions/open', token, { register, body: { opening_float_cents: 0 } });
  const article = await call<{ id: string }>('/products', token, { body: { type: 'consumable', name: 'Casque', price_cents: 3500, vat_rate: 20 } });
  await call('/sales', token, {
    register,
    body: { lines: [{ product_id: article.id, product_name: 'Casque', quantity: 1, unit_ttc_cents: 3500, vat_rate: 20 }], payments: [{ method: 'cash', amount_cents: 3500 }], idempotency_key: randomUUID() },
  });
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

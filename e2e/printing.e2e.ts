import { mkdirSync } from 'node:fs';
import { expect, test } from 'vitest';
import { adoptRegister, freshTill, signInAndPickShop, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('in a browser the printer settings say receipts open as PDF, and the receipt settings preview the sample receipt', async () => {
  const { page, pageErrors } = await freshTill(suite, '#/settings/printer');
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Comptoir');
  const section = page.getByTestId('printer-settings');
  await section.waitFor();
  expect(await page.getByTestId('printer-browser-note').textContent()).toContain('Dans un navigateur, les tickets s’ouvrent en PDF.');
  // No system printers in a browser: only no printer or a network one.
  expect(await page.getByTestId('printer-link-system').count()).toBe(0);
  await page.getByTestId('printer-link-network').click();
  await page.getByTestId('printer-host').fill('192.168.1.50');
  // Nothing can print from here, and the caption about missing details is the application's only.
  expect(await page.getByTestId('printer-test').getAttribute('aria-disabled')).toBe('true');
  expect(await page.getByTestId('printer-test-incomplete').count()).toBe(0);
  await page.getByTestId('printer-test').click({ force: true });
  expect(await page.getByTestId('printer-test-status').count()).toBe(0);
  await page.getByTestId('settings-save-bar-save').click();
  await page.getByTestId('settings-save-bar').waitFor({ state: 'detached' });
  expect(await page.evaluate(() => JSON.parse(localStorage.getItem('caisse.printer')!))).toMatchObject({ link: 'network', host: '192.168.1.50', port: 9100 });
  await page.screenshot({ path: `${artifacts}printer-settings-fr.png` });

  await page.evaluate(() => (window.location.hash = '#/settings/ticket'));
  const preview = page.getByTestId('receipt-preview');
  await preview.waitFor();
  const text = (await preview.textContent()) ?? '';
  for (const expected of ['Exemple d\'article', 'Exemple de prestation', 'RCT-000128', 'Carte']) expect(text).toContain(expected);
  // The scan-back code of the sample is drawn as bars, with its caption under them.
  expect(await preview.getByTestId('receipt-paper-barcode').count()).toBe(1);
  // Forty-eight characters of the paper's font, give or take the padding.
  const box = (await preview.boundingBox())!;
  const charWidth = await preview.evaluate((paper) => {
    const probe = document.createElement('span');
    probe.textContent = '0'.repeat(48);
    paper.appendChild(probe);
    const width = probe.getBoundingClientRect().width;
    probe.remove();
    return width;
  });
  expect(box.width).toBeGreaterThanOrEqual(charWidth);
  expect(box.width).toBeLessThan(charWidth + 60);
  await preview.screenshot({ path: `${artifacts}receipt-preview-fr.png` });

  await page.getByTestId('account-open').click();
  await page.getByTestId('account-language').click();
  await page.getByRole('option', { name: 'English' }).click();
  await page.keyboard.press('Escape');
  await page.getByTestId('settings-page-ticket').filter({ hasText: 'Receipt preview' }).waitFor();
  await page.screenshot({ path: `${artifacts}receipt-preview-en.png` });
  await page.evaluate(() => (window.location.hash = '#/settings/printer'));
  await page.getByTestId('printer-browser-note').filter({ hasText: 'In a browser, receipts open as PDF files.' }).waitFor();
  await page.screenshot({ path: `${artifacts}printer-settings-en.png` });
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

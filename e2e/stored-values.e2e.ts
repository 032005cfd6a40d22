import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import Database from 'better-sqlite3';
import { expect, test } from 'vitest';
import { loadOrCreateSigningKey } from '../standin/src/security/signing-key.ts';
import { issueStoredValue } from '../standin/src/storedValue/stored-values.ts';
import { scannableArticles, scanOntoTicket, tillWithOpenDrawer } from './support/till-page.ts';
import { chooseLanguage, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('a gift card pays part of a sale; its balance is found on the stored-values screen, its code revealed and its end extended', async () => {
  const { page, pageErrors, sessionId } = await tillWithOpenDrawer(suite);
  const db = new Database(join(suite.standin.dataDir, 'standin.sqlite'));
  try {
    const { establishment_id: shop } = db.prepare('SELECT establishment_id FROM cash_sessions WHERE id = ?').get(sessionId) as { establishment_id: string };
    const card = issueStoredValue(db as never, loadOrCreateSigningKey(suite.standin.dataDir), {
      establishmentId: shop,
      kind: 'gift_card',
      amountCents: 5_000,
      state: 'active',
      issuedAt: new Date().toISOString(),
      expiresOn: new Date(Date.now() + 365 * 86_400_000).toISOString().slice(0, 10),
    });

    // A later sale: 10,00 € from the card, the rest in cash.
    const [article] = await scannableArticles(page, suite.standin.url);
    await scanOntoTicket(page, [article!]);
    await page.getByTestId('pay').click();
    await page.getByTestId('payment-panel').waitFor();
    await page.getByTestId('tender-gift_card').click();
    await page.getByTestId('stored-value-code').fill(card.code.toLowerCase());
    await page.getByTestId('stored-value-balance').waitFor();
    await page.getByTestId('stored-value-amount').fill('10,00');
    await page.waitForTimeout(300);
    await page.screenshot({ path: `${artifacts}stored-value-tender-fr.png` });
    await page.getByTestId('stored-value-add').click();
    await page.getByTestId('payment-line-gift_card').waitFor();
    await page.getByTestId('tender-cash').click();
    expect(await page.getByTestId('payment-remaining').textContent()).toMatch(/^0,00/);
    await page.getByTestId('record-sale').click();
    await page.getByTestId('sale-success').waitFor();
    expect((db.prepare('SELECT balance_cents FROM stored_values WHERE id = ?').get(card.id) as { balance_cents: number }).balance_cents).toBe(4_000);

    // The owner finds its balance on the stored-values screen, reveals its code and extends it.
    await page.getByTestId('new-sale').click();
    await page.evaluate(() => (window.location.hash = '#/stored-values'));
    const row = page.getByTestId('stored-value-row').filter({ hasText: card.code.slice(-4) });
    await row.filter({ hasText: '40,00' }).waitFor();
    await page.setViewportSize({ width: 1024, height: 768 });
    await page.waitForTimeout(300);
    await page.screenshot({ path: `${artifacts}stored-values-fr.png` });
    await row.click();
    await page.getByTestId('stored-value-drawer').waitFor();
    await page.getByTestId('stored-value-reveal').click();
    await page.getByTestId('stored-value-code').filter({ hasText: `${card.code.slice(0, 7)}-${card.code.slice(7, 11)}-${card.code.slice(11)}` }).waitFor();
    const [download] = await Promise.all([page.waitForEvent('download'), page.getByTestId('stored-value-pdf').click()]);
    expect(download.suggestedFilename()).toBe(`carte-cadeau-${card.code.slice(-4)}.pdf`);
    expect(readFileSync((await download.path())!, 'latin1').startsWith('%PDF-')).toBe(true);
    await page.getByTestId('stored-value-email-recipient').fill('lea@exemple.fr');
    await page.getByTestId('stored-value-email-message').fill('Joyeux anniversaire !');
    await page.getByTestId('stored-value-email-preview').click();
    await page.getByTestId('stored-value-email-frame').waitFor();
    await page.getByTestId('stored-value-email-send').click();
    await expect.poll(() => (db.prepare("SELECT count(*) AS n FROM email_sends WHERE document_kind = 'stored_value_card' AND document_id = ?").get(card.id) as { n: number }).n).toBe(1);
    const later = new Date(Date.now() + 2 * 365 * 86_400_000).toISOString().slice(0, 10);
    await page.getByTestId('stored-value-extend-day').fill(later);
    await page.getByTestId('stored-value-extend-reason').fill('Geste commercial');
    await page.screenshot({ path: `${artifacts}stored-value-drawer-fr.png` });
    await page.getByTestId('stored-value-extend').click();
    await expect.poll(() => (db.prepare('SELECT expires_on FROM stored_values WHERE id = ?').get(card.id) as { expires_on: string }).expires_on).toBe(later);

    await page.keyboard.press('Escape');
    await page.getByTestId('stored-value-drawer').waitFor({ state: 'detached' });
    await chooseLanguage(page, 'English');
    await row.click();
    await page.getByTestId('stored-value-drawer').filter({ hasText: 'Extend the card' }).waitFor();
    await page.screenshot({ path: `${artifacts}stored-value-drawer-en.png` });
    await page.keyboard.press('Escape');

    // A batch of two 20 € cards to print on both sides.
    await page.getByTestId('stored-values-batches').click();
    await page.getByTestId('batch-label').fill('Noël');
    await page.getByTestId('batch-quantity').fill('2');
    await page.getByTestId('batch-amount').fill('20');
    await page.getByTestId('batch-create').click();
    await page.getByTestId('batch-pdf-interleaved').waitFor();
    await page.screenshot({ path: `${artifacts}stored-value-batches-en.png` });
    const [sheet] = await Promise.all([page.waitForEvent('download'), page.getByTestId('batch-pdf-interleaved').click()]);
    expect(sheet.suggestedFilename()).toMatch(/^cartes-cadeaux-\d{4}-\d{2}-\d{2}\.pdf$/);
    expect(db.prepare("SELECT count(*) AS n FROM stored_values WHERE state = 'inactive' AND initial_amount_cents = 2000").get()).toEqual({ n: 2 });
    await page.keyboard.press('Escape');

    // The shop's gift cards last 24 months from now on.
    await page.evaluate(() => (window.location.hash = '#/settings/gift-cards'));
    await page.getByTestId('gift-card-validity').fill('24');
    await page.getByTestId('gift-card-validity').press('Enter');
    await expect.poll(() => (db.prepare('SELECT gift_card_validity_months AS months FROM establishments WHERE id = ?').get(shop) as { months: number }).months).toBe(24);
    await page.getByTestId('gift-card-design-name').fill('Cycles Démo');
    await page.getByTestId('gift-card-design-line-1').fill('Bon anniversaire');
    await page.getByTestId('gift-card-design-save').click();
    await expect.poll(() => (db.prepare('SELECT name FROM gift_card_designs WHERE establishment_id = ?').get(shop) as { name: string } | undefined)?.name).toBe('Cycles Démo');
    // The file field stays disabled until the save's answer is in: a file given before would be lost.
    await page.waitForSelector('[data-testid="gift-card-design-background"]:enabled');
    await page.getByTestId('gift-card-design-background').setInputFiles({ name: 'fond.png', mimeType: 'image/png', buffer: Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.alloc(32)]) });
    await page.getByTestId('gift-card-design-background-remove').waitFor();
    await page.screenshot({ path: `${artifacts}gift-card-settings-en.png` });
    expect(pageErrors).toEqual([]);
  } finally {
    db.close();
  }
});

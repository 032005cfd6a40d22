import { randomUUID } from 'node:crypto';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import Database from 'better-sqlite3';
import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { callFromPage, payByCard, scannableArticles, scanOntoTicket, tillAtCounter } from './support/till-page.ts';
import { chooseLanguage, standinCaller, tillInFrenchAtCounter, tillSuite } from './support/till-suite.ts';
import { adoptWorkshopTill } from './support/workshop-sale.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

const call = standinCaller(suite);

test('an export sale’s proof is attached on the proofs screen; another is charged VAT and its correction sealed in the journal', async () => {
  // The workshop till sells two bikes for export to a Swiss customer.
  const token = await suite.standin.signIn();
  const { register } = await adoptWorkshopTill(call, token);
  await call('/sessions/open', token, { body: { opening_float_cents: 0 }, register }).catch(() => undefined);
  const bike = await call<{ id: string }>('/products', token, { body: { type: 'consumable', name: 'Vélo export', price_cents: 120000, vat_rate: 20 } });
  const customer = await call<{ id: string }>('/customers', token, { body: { customer_type: 'individual', first_name: 'Anna', last_name: 'Keller', billing_address: { country_code: 'CH' } } });
  const receipts: string[] = [];
  for (let sale = 0; sale < 2; sale += 1) {
    const recorded = await call<{ receipt_number: string; total_ttc_cents: number }>('/sales', token, {
      register,
      body: {
        lines: [{ product_id: bike.id, product_name: 'Vélo export', quantity: 1, unit_ttc_cents: 120000, vat_rate: 20 }],
        customer_id: customer.id,
        vat_treatment: 'export',
        // Sold before tax: 1 200,00 € at 20 % is 1 000,00 €.
        payments: [{ method: 'card', amount_cents: 100000 }],
        idempotency_key: randomUUID(),
      },
    });
    expect(recorded.total_ttc_cents).toBe(100000);
    receipts.push(recorded.receipt_number);
  }
  const [proven, taxed] = receipts as [string, string];

  const { page, pageErrors } = await tillInFrenchAtCounter(suite, '#/vat-proofs');
  const rows = page.getByTestId('vat-proof-row');
  const provenRow = rows.filter({ hasText: proven });
  const taxedRow = rows.filter({ hasText: taxed });
  await provenRow.filter({ hasText: 'En attente' }).waitFor();
  await provenRow.getByText(/Jusqu’au .* · dans \d+ j/).waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}vat-proofs-fr.png` });
  // At 1024 × 768 the sale's date shows, and neither the deadline nor the actions spill over.
  expect(await provenRow.getByRole('cell').nth(1).textContent()).toMatch(/^\d{2}\/\d{2}\/\d{4}$/);
  expect(await rowSpills(provenRow)).toEqual({ cut: [], overlapping: false });
  await chooseLanguage(page, 'Deutsch');
  await provenRow.filter({ hasText: 'Ausstehend' }).getByText(/Bis .* · in \d+ T/).waitFor();
  expect(await rowSpills(provenRow)).toEqual({ cut: [], overlapping: false });
  await page.screenshot({ path: `${artifacts}vat-proofs-awaiting-de.png` });
  await chooseLanguage(page, 'Français');

  // The customs' exit document arrives for the first sale.
  const chooser = page.waitForEvent('filechooser');
  await provenRow.getByTestId('vat-proof-attach').click();
  await (await chooser).setFiles({ name: 'dae.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4\n%%EOF\n') });
  await provenRow.filter({ hasText: 'Prouvée' }).waitFor();
  await provenRow.getByTestId('vat-proof-document').waitFor();

  // Not for the second: the owner charges its VAT, taken out of what was collected.
  await taxedRow.getByTestId('vat-proof-regularise').click();
  const dialog = page.getByTestId('vat-proof-regularise-dialog');
  await dialog.getByText(/Les 1\s000,00\s€ encaissés sont considérés TVA comprise : 166,67\s€ de TVA \(20\s%\)/).waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}vat-proof-regularise-fr.png` });
  await page.getByTestId('vat-proof-regularise-confirm').click();
  await dialog.waitFor({ state: 'detached' });
  await taxedRow.filter({ hasText: 'Régularisée' }).waitFor();
  await page.getByTestId('vat-proofs-count-proven').filter({ hasText: '1' }).waitFor();
  await page.getByTestId('vat-proofs-count-regularised').filter({ hasText: '1' }).waitFor();

  const from = new Date(Date.now() - 3_600_000).toISOString();
  const to = new Date(Date.now() + 3_600_000).toISOString();
  const journal = await call<{ entry_type: string; entry_hash: string; sale_receipt_number: string | null; payload: Record<string, unknown> }[]>(
    `/journal?${new URLSearchParams({ from, to })}`, token,
  );
  const correction = journal.find((entry) => entry.entry_type === 'correction' && entry.payload.correction_kind === 'vat_regularisation');
  expect(correction).toMatchObject({ payload: { receipt_number: taxed, vat_due_cents: 16667 } });
  expect(correction!.entry_hash).toMatch(/^[0-9a-f]{64}$/);

  await chooseLanguage(page, 'Deutsch');
  await taxedRow.filter({ hasText: 'Berichtigt' }).waitFor();
  await page.screenshot({ path: `${artifacts}vat-proofs-de.png` });
  await chooseLanguage(page, 'Français');
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

/** The cells of a row whose text is cut, and whether its actions run over the cell before them. */
function rowSpills(row: ReturnType<Page['getByTestId']>) {
  return row.evaluate((element) => {
    const cells = [...element.querySelectorAll<HTMLElement>('[role="cell"]')];
    const cut = cells.filter((cell) => cell.scrollWidth > cell.clientWidth + 1 || cell.scrollHeight > cell.clientHeight + 1).map((cell) => cell.textContent);
    const actions = element.querySelector('.tv-data-table__actions > *')?.getBoundingClientRect();
    const before = cells.at(-2)?.getBoundingClientRect();
    return { cut, overlapping: actions !== undefined && before !== undefined && actions.left < before.right };
  });
}

// No screen puts a customer on the ticket yet: the test gives one to a held ticket, as the till keeps it on the device.
async function companyTicket(vatNumber: string, name: string) {
  const till = await tillAtCounter(suite);
  const { page } = till;
  const token = await suite.standin.signIn();
  const customer = await call<{ id: string }>('/customers', token, { body: { customer_type: 'company', company_name: name, vat_number: vatNumber, billing_address: { country_code: 'DE' } } });
  const [article] = await scannableArticles(page, suite.standin.url);
  await scanOntoTicket(page, [article!]);
  await page.getByTestId('hold-ticket').click();
  await page.getByTestId('ticket-empty').waitFor();
  await page.evaluate((held) => {
    const store = JSON.parse(localStorage.getItem('tarvo.caisse.heldTickets')!) as { tickets: { ticket: Record<string, unknown> }[] };
    store.tickets[0]!.ticket.customer = held;
    localStorage.setItem('tarvo.caisse.heldTickets', JSON.stringify(store));
  }, { id: customer.id, name, customer_type: 'company', vat_number: vatNumber, billing_country: 'DE' });
  await page.reload();
  await page.getByTestId('held-chip').filter({ hasText: name }).getByRole('button').first().click();
  await page.getByTestId('ticket-line').first().waitFor();
  const taxedTotal = await page.getByTestId('ticket-total').textContent();
  await page.getByTestId('ticket-vat-treatment').click();
  await page.getByRole('option', { name: 'Livraison intracommunautaire' }).click();
  return { ...till, taxedTotal };
}

async function recapRows(page: Page) {
  const from = new Date(Date.now() - 3_600_000).toISOString();
  const to = new Date(Date.now() + 3_600_000).toISOString();
  const recap = await callFromPage<{ rows: { vat_number: string; kind: string; sales: number }[] }>(page, suite.standin.url, `/vat-exports/recap?${new URLSearchParams({ from, to })}`);
  return recap.body.rows;
}

test('a delivery to a German company: its VAT number checked by itself, the ticket is paid before tax and recorded as exempt', async () => {
  const { page, pageErrors, taxedTotal } = await companyTicket('DE 136 695 976', 'Radhaus GmbH');
  // The check runs by itself and passes: nothing holds the exemption back, and the total is before tax.
  await page.getByTestId('ticket-vat-refusal').waitFor({ state: 'detached' });
  await page.getByTestId('ticket-total').filter({ hasNotText: taxedTotal! }).waitFor();
  await page.setViewportSize({ width: 1024, height: 768 });
  await page.getByTestId('pay').waitFor();
  expect(await page.getByTestId('pay').isVisible()).toBe(true);
  await page.screenshot({ path: `${artifacts}ticket-vat-fr.png` });
  await chooseLanguage(page, 'Deutsch');
  await page.getByTestId('ticket-vat').filter({ hasText: 'Innergemeinschaftliche Lieferung' }).waitFor();
  await page.screenshot({ path: `${artifacts}ticket-vat-de.png` });
  await chooseLanguage(page, 'Français');

  await payByCard(page);
  expect(await recapRows(page)).toContainEqual(expect.objectContaining({ vat_number: 'DE136695976', kind: 'goods', sales: 1 }));
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

test('with the check service down, the cashier continues without the check and the sale is recorded as accepted unverified', async () => {
  const { page, pageErrors } = await companyTicket('DE999999999', 'Velowerk AG');
  const refusal = page.getByTestId('ticket-vat-refusal');
  await refusal.filter({ hasText: 'Le service de vérification ne répond pas.' }).waitFor();
  expect(await page.getByTestId('pay').isDisabled()).toBe(false);
  await page.screenshot({ path: `${artifacts}ticket-vat-unverified-fr.png` });
  await page.getByTestId('ticket-vat-continue').click();
  await refusal.waitFor({ state: 'detached' });

  await payByCard(page);
  expect(await recapRows(page)).toContainEqual(expect.objectContaining({ vat_number: 'DE999999999', sales: 1 }));
  const db = new Database(join(suite.standin.dataDir, 'standin.sqlite'), { readonly: true });
  try {
    expect(db.prepare('SELECT treatment, unverified_accepted FROM sale_vat ORDER BY rowid DESC LIMIT 1').get()).toEqual({ treatment: 'eu_b2b_goods', unverified_accepted: 1 });
  } finally {
    db.close();
  }
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

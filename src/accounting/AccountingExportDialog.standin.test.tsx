import { randomUUID } from 'node:crypto';
import { QueryClientProvider } from '@tanstack/react-query';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, expect, test, vi } from 'vitest';
import { testQueryClient } from '../testing/query-client.ts';
import { fakeHost } from '../documents/testing/fake-host-platform.ts';
import { serveStandinAtRegister } from '../testing/standin-for-file.ts';

// The accounting export dialog against a real stand-in on loopback: a Paris shop sells a bike on
// the 14th and closes the day, then sells another on the 16th without closing it.
let clock = new Date('2026-12-14T08:00:00Z');
const { standin, till } = await serveStandinAtRegister({ now: () => clock });
// The send dialog is the accountant area's: what it is handed is checked here.
const opener = vi.hoisted(() => vi.fn());
vi.mock('../accountant', () => ({ openAccountantSend: opener }));
sessionStorage.setItem('jwt', standin.token());

await import('../i18n');
const { AccountingExportDialog } = await import('./AccountingExportDialog');
const { setMoneyContext } = await import('../money');
setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });
afterEach(() => {
  cleanup();
  fakeHost.reset();
});

async function call(path: string, body: unknown, method = 'POST') {
  const reply = await standin.request(path, { method, body: JSON.stringify(body), token: standin.token(), headers: { 'X-Register': till.token } });
  expect(reply.status, await reply.clone().text()).toBeLessThan(300);
}
const bike = randomUUID();
standin.db
  .prepare(`INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, category_code, created_at, updated_at) VALUES (?, ?, 'consumable', 'Vélo', 1200, 20, 10, 'bikes', ?, ?)`)
  .run(bike, standin.shop.establishmentId, clock.toISOString(), clock.toISOString());
const sell = async (at: string) => {
  clock = new Date(at);
  await call('/sales', { lines: [{ product_id: bike, product_name: 'Vélo', quantity: 1, unit_ttc_cents: 1200, vat_rate: 20 }], payments: [{ method: 'cash', amount_cents: 1200 }], idempotency_key: randomUUID() });
};
await call('/sessions/open', { opening_float_cents: 5000 });
await sell('2026-12-14T09:00:00Z');
clock = new Date('2026-12-14T21:30:00Z');
await call('/fiscal-closures/daily/close', {});
await sell('2026-12-16T09:00:00Z');

function showDialog(from_day: string, to_day: string) {
  render(
    <QueryClientProvider client={testQueryClient()}>
      <AccountingExportDialog days={{ from_day, to_day }} onClose={() => {}} />
    </QueryClientProvider>,
  );
}
const download = () => screen.getByTestId('accounting-export-download') as HTMLButtonElement;

async function refusalOf(from_day: string, to_day: string) {
  showDialog(from_day, to_day);
  fireEvent.click(await screen.findByTestId('accounting-format-csv'));
  await waitFor(() => expect(download().disabled).toBe(false));
  fireEvent.click(download());
  const text = (await screen.findByTestId('accounting-export-refusal')).textContent;
  expect(fakeHost.state.files.size).toBe(0);
  return text;
}

test('a period without a closed day, or a chart without the accounts of cash and VAT, is refused with its text', async () => {
  expect(await refusalOf('2026-11-01', '2026-11-30')).toContain('Aucune journée clôturée sur cette période.');
  cleanup();
  expect(await refusalOf('2026-12-01', '2026-12-31')).toContain('Complétez Réglages → Comptabilité, puis revenez ici.');
});

test('the closed day is summed up, reconciled with its closure, and its FEC file saved and handed to the accountant', async () => {
  await call('/accounting/mapping/settlement', { rows: [{ key: 'cash', account: '530', label: 'Espèces' }] }, 'PUT');
  await call('/accounting/mapping/vat', { rows: [{ key: '20', account: '445712', label: 'TVA 20 %' }] }, 'PUT');
  showDialog('2026-12-01', '2026-12-31');
  expect((await screen.findByTestId('accounting-export-soon')).textContent).toBe('Bientôt : Sage PNM, Cegid Quadra, QuickBooks');
  const rows = (await screen.findAllByTestId('accounting-summary-row')).map((row) => row.textContent?.replace(/\s/g, ' '));
  expect(rows).toEqual(['707 · Ventes de marchandises · 20 %12,00 €']);
  const block = screen.getByTestId('accounting-reconciliation').textContent!.replace(/\s/g, ' ');
  expect(block).toContain('Le fichier correspond à vos clôtures');
  expect(block).toContain('Z n°1');
  expect(block).toContain('12,00 € encaissés depuis le 16/12/2026 ne sont pas dans ce fichier.');

  fireEvent.click(screen.getByTestId('accounting-format-fec'));
  fireEvent.click(download());
  await waitFor(() => expect(fakeHost.state.files.size).toBe(1));
  const [name, bytes] = [...fakeHost.state.files.entries()][0]!;
  expect(name).toBe('export-comptable_fec_2026-12-01_2026-12-31.txt');
  expect(new TextDecoder().decode(bytes).split('\n')[0]).toMatch(/^JournalCode\tJournalLib\tEcritureNum/);

  fireEvent.click(screen.getByTestId('accounting-export-send'));
  await waitFor(() => expect(opener).toHaveBeenCalledTimes(1));
  expect((opener.mock.calls[0] as [{ file: { name: string } }])[0].file.name).toBe(name);
});

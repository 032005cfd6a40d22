import type { JournalEntry } from '@tarvo/caisse-core';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { randomUUID } from 'node:crypto';
import { beforeAll, expect, test } from 'vitest';
import { ownerAccess } from '../../navigation/testing/owner-access.ts';
import { callAtRegister, serveStandinAtRegister } from '../../testing/standin-for-file.ts';

const { NavigationProvider } = await import('../../shell/navigation-state');
const { RecordPanelsProvider } = await import('../../shell/record-panels');
const { setMoneyContext } = await import('../../money/money.ts');
const { adopt } = await import('../../services/session.service.ts');
const { RecordDrawer } = await import('./RecordDrawer');

const { standin, till } = await serveStandinAtRegister();
const call = callAtRegister(standin, till);

let entries: JournalEntry[];
let saleId: string;
let unit: (serial: string) => string;
let article: string;
const access = ownerAccess('journal');
beforeAll(async () => {
  setMoneyContext({ currency: 'EUR', locale: 'fr-FR', legal_country_code: 'FR' });
  adopt(standin.token(), 'fr');
  await call('/sessions/open', { opening_float_cents: 0 });
  const at = new Date().toISOString();
  article = randomUUID();
  standin.db
    .prepare("INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, for_sale, tracks_units, created_at, updated_at) VALUES (?, ?, 'consumable', 'Vélo route', 90000, 20, 1, 1, ?, ?)")
    .run(article, standin.shop.establishmentId, at, at);
  unit = (serial: string) => {
    const id = randomUUID();
    standin.db.prepare("INSERT INTO tracked_items (id, establishment_id, product_id, serial_number, state, created_at) VALUES (?, ?, ?, ?, 'in_stock', ?)").run(id, standin.shop.establishmentId, article, serial, at);
    return id;
  };
  const sold = unit('SN-001');
  unit('SN-002');
  const sale = await call('/sales', {
    lines: [{ product_id: article, product_name: 'Vélo route', quantity: 1, unit_ttc_cents: 90000, vat_rate: 20, tracked_item_ids: [sold] }],
    payments: [{ method: 'card', amount_cents: 90000 }],
    idempotency_key: randomUUID(),
  });
  saleId = sale.id as string;
  const period = new URLSearchParams({ from: new Date(Date.now() - 3_600_000).toISOString(), to: new Date(Date.now() + 3_600_000).toISOString() });
  entries = (await call(`/journal?${period}`)) as unknown as JournalEntry[];
});

test('a sold unit is corrected from the drawer for another sellable unit of its article', async () => {
  const saleEntry = entries.find((entry) => entry.entry_type === 'sale')!;
  expect(saleEntry).toMatchObject({ sale_customer_id: null, sale_note_is_public: false, act_session_status: 'open', sale_closure: null });
  render(
    <QueryClientProvider client={new QueryClient()}>
      <NavigationProvider access={access}>
        <RecordPanelsProvider>
          <RecordDrawer route={{ screen: 'journal', saleId }} entry={saleEntry} entries={entries} onClose={() => {}} />
        </RecordPanelsProvider>
      </NavigationProvider>
    </QueryClientProvider>,
  );
  const unit = await screen.findByTestId('sale-drawer-unit');
  expect(unit.textContent).toContain('SN-001');
  await userEvent.click(within(unit).getByTestId('sale-unit-correct'));
  const picker = await screen.findByTestId('sale-unit-picker');
  const options = await within(picker).findAllByTestId('sale-unit-option');
  expect(options.map((option) => option.textContent)).toEqual(['SN-002']);
  await userEvent.click(options[0]!);
  await userEvent.click(within(picker).getByTestId('sale-unit-save'));
  await waitFor(() => expect(screen.queryByTestId('sale-unit-picker')).toBeNull());
  await waitFor(() => expect(screen.getByTestId('sale-drawer-unit').textContent).toContain('SN-002'));
  const states = standin.db.prepare('SELECT serial_number, state FROM tracked_items ORDER BY serial_number').all();
  expect(states).toEqual([{ serial_number: 'SN-001', state: 'in_stock' }, { serial_number: 'SN-002', state: 'sold' }]);
});

test('an invoiced sale’s unit correction can also reissue its invoice: a credit note, then a replacement', async () => {
  const customer = await call('/customers', { first_name: 'Jeanne', last_name: 'Vélo', email: 'jeanne@example.test' });
  const sold = unit('SN-101');
  unit('SN-102');
  const sale = await call('/sales', {
    lines: [{ product_id: article, product_name: 'Vélo route', quantity: 1, unit_ttc_cents: 90000, vat_rate: 20, tracked_item_ids: [sold] }],
    payments: [{ method: 'card', amount_cents: 90000 }],
    customer_id: customer.id,
    idempotency_key: randomUUID(),
  });
  const invoice = await call(`/establishments/${standin.shop.establishmentId}/invoices/for-sale/${sale.id as string}`, {});
  render(
    <QueryClientProvider client={new QueryClient()}>
      <NavigationProvider access={access}>
        <RecordPanelsProvider>
          <RecordDrawer route={{ screen: 'journal', saleId: sale.id as string }} entry={null} entries={[]} onClose={() => {}} />
        </RecordPanelsProvider>
      </NavigationProvider>
    </QueryClientProvider>,
  );
  const shown = await screen.findByTestId('sale-drawer-unit');
  await userEvent.click(within(shown).getByTestId('sale-unit-correct'));
  const picker = await screen.findByTestId('sale-unit-picker');
  await userEvent.click((await within(picker).findAllByTestId('sale-unit-option')).find((option) => option.textContent === 'SN-102')!);
  await userEvent.click(within(picker).getByTestId('sale-unit-save'));
  // The confirmation says the invoice keeps the old unit, and offers to redo it.
  expect(within(picker).getByTestId('sale-unit-invoiced').textContent).toBe(`La facture ${invoice.number as string} garde l’ancien exemplaire. Le ticket réimprimé portera le nouveau.`);
  await userEvent.click(within(picker).getByTestId('sale-unit-save-reissue'));
  await waitFor(() => expect(standin.db.prepare('SELECT doc_type FROM invoices WHERE sale_id = ? ORDER BY doc_type').all(sale.id)).toEqual([{ doc_type: 'credit_note' }, { doc_type: 'invoice' }, { doc_type: 'invoice' }]), { timeout: 10_000 });
  await waitFor(() => expect(screen.getAllByTestId('sale-drawer-unit').some((row) => row.textContent?.includes('SN-102'))).toBe(true));
});

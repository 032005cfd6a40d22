import { randomUUID } from 'node:crypto';
import { QueryClientProvider } from '@tanstack/react-query';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, expect, test } from 'vitest';
import { testQueryClient } from '../testing/query-client.ts';
import { fakeHost } from '../documents/testing/fake-host-platform.ts';
import { serveStandinAtRegister } from '../testing/standin-for-file.ts';

// The markings dialog against a real stand-in on loopback: a shop sells marked bikes to a
// customer whose record is complete and to one whose record lacks an address.
const { standin, till } = await serveStandinAtRegister();
sessionStorage.setItem('jwt', standin.token());

await import('../i18n');
const { translations } = await import('../i18n');
await translations.loadNamespaces(['markings', 'list_view']);
const { MarkingsDialog } = await import('./MarkingsDialog');
const { ToastProvider } = await import('../components');
const { setMoneyContext } = await import('../money');
setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });
afterEach(() => {
  cleanup();
  fakeHost.reset();
});

async function call(path: string, body: unknown) {
  const reply = await standin.request(path, { method: 'POST', body: JSON.stringify(body), token: standin.token(), headers: { 'X-Register': till.token } });
  expect(reply.status, await reply.clone().text()).toBeLessThan(300);
  return (await reply.json()) as { id: string };
}
const shop = standin.shop.establishmentId;
const at = new Date().toISOString();
const bike = randomUUID();
standin.db
  .prepare(`INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, for_sale, tracks_units, created_at, updated_at) VALUES (?, ?, 'consumable', 'Vélo route', 90000, 20, NULL, 1, 1, ?, ?)`)
  .run(bike, shop, at, at);
async function sellMarked(fnuci: string, customerId: string) {
  const unit = randomUUID();
  standin.db.prepare("INSERT INTO tracked_items (id, establishment_id, product_id, serial_number, state, created_at) VALUES (?, ?, ?, ?, 'in_stock', ?)").run(unit, shop, bike, `SN-${fnuci}`, at);
  standin.db.prepare("INSERT INTO unit_markings (tracked_item_id, establishment_id, fnuci, marking_origin) VALUES (?, ?, ?, 'applied')").run(unit, shop, fnuci);
  await call('/sales', {
    lines: [{ product_id: bike, product_name: 'Vélo route', quantity: 1, unit_ttc_cents: 90000, vat_rate: 20, tracked_item_ids: [unit] }],
    payments: [{ method: 'card', amount_cents: 90000 }],
    customer_id: customerId,
    idempotency_key: randomUUID(),
  });
}
await call('/sessions/open', { opening_float_cents: 0 });
const complete = (await call('/customers', { first_name: 'Inès', last_name: 'Roux', billing_address: { address_line1: '4 rue Mercière', postal_code: '69002', city: 'Lyon' } })).id;
const partial = (await call('/customers', { first_name: 'Paul', last_name: 'Mercier' })).id;
await sellMarked('FCAAAA0001', complete);
await sellMarked('FCAAAA0002', partial);

const client = testQueryClient();
function showDialog() {
  render(
    <QueryClientProvider client={client}>
      <ToastProvider>
        <MarkingsDialog onClose={() => {}} />
      </ToastProvider>
    </QueryClientProvider>,
  );
}
const rowOf = (fnuci: string) => screen.getAllByTestId('markings-to-declare-row').find((row) => row.textContent?.includes(fnuci));
const tickOf = (fnuci: string) => within(rowOf(fnuci)!).getByTestId('markings-tick') as HTMLInputElement;

test('complete owners are ticked, gaps never; a declaration removes its rows and toasts, and the gap stays unticked after the reload', async () => {
  showDialog();
  await screen.findByTestId('markings-to-declare');
  expect([tickOf('FCAAAA0001').checked, tickOf('FCAAAA0002').checked]).toEqual([true, false]);
  expect(rowOf('FCAAAA0002')!.textContent).toContain('Fiche incomplète : adresse');
  expect(screen.getByTestId('markings-declare').textContent).toBe('Marquer comme déclarés (1)');

  fireEvent.click(screen.getByTestId('markings-export-selection'));
  await waitFor(() => expect([...fakeHost.state.files.keys()]).toEqual([expect.stringMatching(/^marquages-a-declarer-\d{4}-\d{2}-\d{2}\.csv$/)]));
  const file = new TextDecoder().decode([...fakeHost.state.files.values()][0]);
  expect(file).toContain('FCAAAA0001');
  expect(file).not.toContain('FCAAAA0002');

  fireEvent.click(screen.getByTestId('markings-declare'));
  const day = (await screen.findByTestId('markings-declared-on')) as HTMLInputElement;
  const confirm = screen.getByTestId('markings-declare-confirm') as HTMLButtonElement;
  fireEvent.change(day, { target: { value: '2999-01-01' } });
  expect(confirm.disabled).toBe(true);
  expect(screen.getByText('La date de dépôt ne peut pas être après aujourd’hui.')).toBeTruthy();
  fireEvent.change(day, { target: { value: '2026-01-05' } });
  fireEvent.click(confirm);
  expect((await screen.findByTestId('markings-declared-toast')).textContent).toContain('1 marquages notés comme déclarés.');

  await waitFor(() => expect(rowOf('FCAAAA0001')).toBeUndefined());
  // The reload brought a new complete row: it is ticked, the gap still is not.
  await sellMarked('FCAAAA0003', complete);
  await client.invalidateQueries();
  await waitFor(() => expect(rowOf('FCAAAA0003')).toBeDefined());
  expect([tickOf('FCAAAA0003').checked, tickOf('FCAAAA0002').checked]).toEqual([true, false]);

  fireEvent.click(screen.getByTestId('markings-tab-declared'));
  const declared = await screen.findByTestId('markings-declared');
  expect(declared.textContent).toContain('FCAAAA0001');
  expect(declared.textContent).toContain('05/01/2026');
});

import { randomUUID } from 'node:crypto';
import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, within } from '@testing-library/react';
import type { JournalEntry } from '@tarvo/caisse-core';
import { afterEach, expect, test, vi } from 'vitest';
import { ownerAccess } from '../../navigation/testing/owner-access.ts';
import { testQueryClient } from '../../testing/query-client.ts';
import type { TillReturnAnswer } from './till-return-hook.ts';
import { callAtRegister, serveStandinAtRegister, type Json } from '../../testing/standin-for-file.ts';

// The refund form against a real stand-in on loopback: what the cashier sees and what the service records.
const { standin, till } = await serveStandinAtRegister({ settings: { testRoutes: true } });
sessionStorage.setItem('jwt', standin.token());

await import('../../i18n');
const { RefundAction, RefundPanel } = await import('./RefundAction');
const { tillReturnStarter } = await import('./till-return-hook.ts');
const { RecordDrawer } = await import('../drawer/RecordDrawer');
const { NavigationProvider } = await import('../../shell/navigation-state');
const { RecordPanelsProvider } = await import('../../shell/record-panels');
const { setMoneyContext } = await import('../../money');
setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });
afterEach(() => tillReturnStarter.set(null));

const call = callAtRegister(standin, till);

await call('/sessions/open', { opening_float_cents: 5000 });

function addArticle(price: number, stock: number): string {
  const id = randomUUID();
  const at = new Date().toISOString();
  standin.db
    .prepare(
      `INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, for_sale, eco_part_ttc_cents, created_at, updated_at)
       VALUES (?, ?, 'consumable', ?, ?, 20, ?, 1, 0, ?, ?)`,
    )
    .run(id, standin.shop.establishmentId, 'Chambre à air', price, stock, at, at);
  return id;
}

async function cardPayment(amount: number): Promise<string> {
  await call('/testing/card-terminal', { readers: [{ id: `reader-${till.id}`, label: 'Lecteur', default_for: [till.id] }] });
  const payment = await call('/caisse/payments/card', { amount_cents: amount });
  // Without a script, a payment succeeds on its second poll.
  await call(`/caisse/payments/card/${payment.payment_intent_id as string}`);
  await call(`/caisse/payments/card/${payment.payment_intent_id as string}`);
  return payment.payment_intent_id as string;
}

async function sell(article: string, quantity: number, unit: number, payments: Json[]) {
  const sale = await call('/sales', { lines: [{ product_id: article, product_name: 'Chambre à air', quantity, unit_ttc_cents: unit, vat_rate: 20 }], payments, idempotency_key: randomUUID() });
  const { journal_entry_id } = standin.db.prepare('SELECT journal_entry_id FROM sales WHERE id = ?').get(sale.id) as { journal_entry_id: string };
  return { saleId: sale.id as string, entryId: journal_entry_id };
}

const refundableLineOf = async (entryId: string) => ((await call(`/sale/${entryId}/refundable-lines`)).lines as Json[])[0]!.sale_line_id as string;

const refundsOf = (saleId: string) => standin.db.prepare('SELECT count(*) AS n FROM sale_refunds WHERE sale_id = ?').get(saleId) as { n: number };

function renderPanel(sale: { saleId: string; entryId: string }) {
  const client = testQueryClient();
  const closed = vi.fn();
  render(
    <QueryClientProvider client={client}>
      <RefundPanel saleId={sale.saleId} saleEntryId={sale.entryId} linkedToBooking={false} onClose={closed} />
    </QueryClientProvider>,
  );
  return closed;
}

/** The sale's drawer as the journal opens it from a link: the sale's entry and record are read from the service. */
function renderDrawer(sale: { saleId: string }) {
  const access = ownerAccess('journal');
  return render(
    <QueryClientProvider client={testQueryClient()}>
      <NavigationProvider access={access}>
        <RecordPanelsProvider>
          <RecordDrawer route={{ screen: 'journal', saleId: sale.saleId }} entry={null} entries={[]} onClose={() => {}} />
        </RecordPanelsProvider>
      </NavigationProvider>
    </QueryClientProvider>,
  );
}

// Amounts are written with narrow no-break spaces; compare on plain spaces.
const plain = (element: HTMLElement) => element.textContent!.replace(/\s/g, ' ');

test('a cash refund of the whole ticket: the done view, the cash to hand over, then the units back in stock', async () => {
  const article = addArticle(1000, 10);
  const sale = await sell(article, 2, 1000, [{ method: 'cash', amount_cents: 2000 }]);
  renderPanel(sale);

  fireEvent.click(await screen.findByTestId('refund-toggle-all'));
  expect(plain(screen.getByTestId('refund-total'))).toContain('20,00 €');
  const submit = screen.getByTestId('refund-submit');
  expect(plain(submit)).toBe('Rembourser 20,00 €');
  fireEvent.click(submit);

  expect(plain(await screen.findByTestId('refund-done-summary'))).toBe('20,00 € rendus au client.');
  expect(plain(screen.getByTestId('refund-done-cash'))).toContain('20,00 €');
  expect(refundsOf(sale.saleId).n).toBe(1);
  expect(standin.db.prepare('SELECT stock_qty FROM products WHERE id = ?').get(article)).toEqual({ stock_qty: 8 });

  // The restock prompt shows once the sale, read again, has the refund's units pending.
  fireEvent.click(await screen.findByTestId('refund-restock-button'));
  await screen.findByTestId('refund-restock-done');
  expect(standin.db.prepare('SELECT stock_qty FROM products WHERE id = ?').get(article)).toEqual({ stock_qty: 10 });
});

test('a card refund short of the total asks for the rest; a lost card answer keeps the form and the key until the retry', async () => {
  const pi = await cardPayment(1200);
  const sale = await sell(addArticle(1000, 10), 2, 1000, [
    { method: 'card_stripe', amount_cents: 1200, stripe_payment_intent_id: pi },
    { method: 'cash', amount_cents: 800 },
  ]);
  renderPanel(sale);

  fireEvent.click(await screen.findByTestId('refund-toggle-all'));
  fireEvent.click(screen.getByTestId('refund-mode-card_back'));
  expect(plain(screen.getByTestId('refund-plan-notice'))).toBe('Choisissez comment rendre les 8,00 € restants.');
  fireEvent.click(screen.getByTestId('refund-submit'));
  expect(plain(await screen.findByTestId('refund-error'))).toBe('Choisissez comment rendre les 8,00 € restants.');
  expect(refundsOf(sale.saleId).n).toBe(0);

  fireEvent.click(screen.getByTestId('refund-remainder-cash_back'));
  const plan = plain(screen.getByTestId('refund-plan'));
  expect(plan).toMatch(/^Répartition.*Sur la carte .*12,00 €Rendu en espèces8,00 €$/);

  // The card provider's answer is lost: the outcome is open, the form keeps the selection.
  await call('/testing/card-terminal', { next_refunds: [{ outcome: 'lose_answer' }] });
  fireEvent.click(screen.getByTestId('refund-submit'));
  expect(plain(await screen.findByTestId('refund-error'))).toBe(
    'Le résultat du remboursement par carte n’est pas connu. Réessayez : il ne sera pas fait deux fois.',
  );
  // Another mode or selection cannot go out under the key of a send that may be recorded.
  fireEvent.click(screen.getByTestId('refund-mode-cash_back'));
  fireEvent.click(screen.getByTestId('refund-toggle-all'));
  expect(plain(screen.getByTestId('refund-total'))).toContain('20,00 €');
  expect(screen.getByTestId('refund-reload-close')).toBeTruthy();
  expect(plain(screen.getByTestId('refund-submit'))).toBe('Réessayer');

  fireEvent.click(screen.getByTestId('refund-submit'));
  expect(plain(await screen.findByTestId('refund-done-summary'))).toBe('20,00 € rendus au client.');
  expect(plain(screen.getByTestId('refund-done-legs'))).toMatch(/Sur la carte .*12,00 €Rendu en espèces8,00 €$/);
  expect(plain(screen.getByTestId('refund-done-cash'))).toContain('8,00 €');
  // One refund, one card refund at the provider: the retry went under the first key.
  expect(refundsOf(sale.saleId).n).toBe(1);
  expect(standin.db.prepare("SELECT count(*) AS n, sum(amount_cents) AS cents FROM card_refunds WHERE card_payment_id = ? AND status = 'succeeded'").get(pi)).toEqual({ n: 1, cents: 1200 });
});

test('a drawer closed on a refund whose outcome is open opens again on that selection and its retry, under the same key', async () => {
  const pi = await cardPayment(2000);
  const sale = await sell(addArticle(1000, 10), 2, 1000, [{ method: 'card_stripe', amount_cents: 2000, stripe_payment_intent_id: pi }]);
  const first = renderDrawer(sale);
  fireEvent.click(await screen.findByTestId('sale-refund'));
  fireEvent.change(within(await screen.findByTestId('refund-line-' + (await refundableLineOf(sale.entryId)))).getByRole('textbox'), { target: { value: '1' } });
  fireEvent.click(screen.getByTestId('refund-mode-card_back'));
  await call('/testing/card-terminal', { next_refunds: [{ outcome: 'lose_answer' }] });
  fireEvent.click(screen.getByTestId('refund-submit'));
  await screen.findByTestId('refund-reload-close');
  // Closed as the drawer closes (Escape, its button, another row): nothing is asked.
  first.unmount();

  renderDrawer(sale);
  const form = await screen.findByTestId('refund-form');
  expect(plain(within(form).getByTestId('refund-total'))).toContain('10,00 €');
  expect(plain(within(form).getByTestId('refund-submit'))).toBe('Réessayer');
  expect(screen.queryByTestId('sale-drawer-actions')).toBeNull();
  fireEvent.click(within(form).getByTestId('refund-submit'));
  expect(plain(await screen.findByTestId('refund-done-summary'))).toBe('10,00 € rendus au client.');
  expect(refundsOf(sale.saleId).n).toBe(1);
  expect(standin.db.prepare('SELECT count(DISTINCT refund_key) AS keys FROM card_refunds WHERE card_payment_id = ?').get(pi)).toEqual({ keys: 1 });
  expect(standin.db.prepare("SELECT count(*) AS n, sum(amount_cents) AS cents FROM card_refunds WHERE card_payment_id = ? AND status = 'succeeded'").get(pi)).toEqual({ n: 1, cents: 1000 });
});

test('a card part declined after another went back: the rest asked is sent under the same key, and nothing goes back twice', async () => {
  const payments = [await cardPayment(1000), await cardPayment(1000)];
  const sale = await sell(addArticle(1000, 10), 2, 1000, payments.map((pi) => ({ method: 'card_stripe', amount_cents: 1000, stripe_payment_intent_id: pi })));
  renderPanel(sale);
  fireEvent.click(await screen.findByTestId('refund-toggle-all'));
  fireEvent.click(screen.getByTestId('refund-mode-card_back'));
  // The plan puts everything on the two cards; the newer one declines once the older went back.
  await call('/testing/card-terminal', { next_refunds: [{ outcome: 'succeed' }, { outcome: 'decline' }] });
  fireEvent.click(screen.getByTestId('refund-submit'));
  expect(plain(await screen.findByTestId('refund-error'))).toBe(
    'Cette carte ne peut pas reprendre la totalité de ce montant : une partie de ce paiement a déjà été remboursée.',
  );
  fireEvent.click(screen.getByTestId('refund-remainder-credit_note'));
  fireEvent.click(screen.getByTestId('refund-submit'));

  expect(plain(await screen.findByTestId('refund-done-declined'))).toMatch(/^La carte .* a refusé 10,00 € : ils sont ajoutés à l’avoir\.$/);
  await screen.findByTestId('refund-done-credit-note');
  expect(refundsOf(sale.saleId).n).toBe(1);
  const keys = standin.db.prepare('SELECT DISTINCT refund_key FROM card_refunds WHERE card_payment_id IN (?, ?)').all(...payments);
  expect(keys).toHaveLength(1);
  expect(standin.db.prepare("SELECT count(*) AS n FROM card_refunds WHERE card_payment_id IN (?, ?) AND status = 'succeeded'").get(...payments)).toEqual({ n: 1 });
});

test.each<[string, TillReturnAnswer | null, boolean, string | null]>([
  ['no till to ask', null, true, null],
  ['the till leaves it to the journal', { outcome: 'in_place' }, true, null],
  ['the till took the sale back', { outcome: 'started' }, false, null],
  ['the till refuses', { outcome: 'refused', message: 'Un paiement est en cours sur le ticket.' }, false, 'Un paiement est en cours sur le ticket.'],
])('"Retour / échange" asks the till first: %s', async (_name, answer, opens, message) => {
  const asked = vi.fn(async () => answer!);
  if (answer) tillReturnStarter.set(asked);
  const openForm = vi.fn();
  const closeDrawer = vi.fn();
  const entry = { id: 'entry-1', amount_total_cents: 2000 } as JournalEntry;
  const client = testQueryClient();
  render(
    <QueryClientProvider client={client}>
      <RefundAction saleId="sale-1" entry={entry} sale={undefined} refunds={[]} corrections={[]} openForm={openForm} closeForm={() => {}} closeDrawer={closeDrawer} />
    </QueryClientProvider>,
  );
  fireEvent.click(await screen.findByTestId('sale-refund'));
  if (opens) await vi.waitFor(() => expect(openForm).toHaveBeenCalledTimes(1));
  if (answer) expect(asked).toHaveBeenCalledWith('sale-1');
  if (message) expect((await screen.findByTestId('sale-refund-message')).textContent).toBe(message);
  // Once the till's answer is in, the button is back: nothing else follows.
  await vi.waitFor(() => expect(screen.getByTestId('sale-refund').textContent).toBe('Retour / échange'));
  expect(openForm).toHaveBeenCalledTimes(opens ? 1 : 0);
  // The till took the sale to its own screen: the drawer closes.
  expect(closeDrawer).toHaveBeenCalledTimes(answer?.outcome === 'started' ? 1 : 0);
});

test('"Retour / échange" on a sale its refunds cover says so and asks nobody', async () => {
  const asked = vi.fn(async (): Promise<TillReturnAnswer> => ({ outcome: 'in_place' }));
  tillReturnStarter.set(asked);
  const openForm = vi.fn();
  const client = testQueryClient();
  render(
    <QueryClientProvider client={client}>
      <RefundAction
        saleId="sale-1"
        entry={{ id: 'entry-1', amount_total_cents: 2000 } as JournalEntry}
        sale={undefined}
        refunds={[{ amount_total_cents: -1500 }, { amount_total_cents: -500 }] as JournalEntry[]}
        corrections={[]}
        openForm={openForm}
        closeForm={() => {}}
        closeDrawer={() => {}}
      />
    </QueryClientProvider>,
  );
  const button = await screen.findByTestId('sale-refund');
  expect(button.getAttribute('aria-disabled')).toBe('true');
  fireEvent.click(button);
  expect((await screen.findByTestId('sale-refund-message')).textContent).toBe('Il ne reste rien à rembourser sur cette vente.');
  expect([asked.mock.calls.length, openForm.mock.calls.length]).toEqual([0, 0]);
});

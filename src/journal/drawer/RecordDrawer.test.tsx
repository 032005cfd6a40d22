import type { JournalEntry } from '@tarvo/caisse-core';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterAll, beforeAll, beforeEach, expect, test, vi } from 'vitest';
import { ownerAccess } from '../../navigation/testing/owner-access.ts';
import { serveFrom } from '../../testing/service-address.ts';
import { LOOPBACK_OWNER_TOKEN } from '../../testing/loopback-for-file.ts';
import { startLoopbackService, type ArrivedRequest, type PlannedAnswer } from '../../testing/loopback-service.ts';

sessionStorage.setItem('jwt', LOOPBACK_OWNER_TOKEN);

const { NavigationProvider } = await import('../../shell/navigation-state');
const { RecordPanelsProvider, useRecordPanels } = await import('../../shell/record-panels');
const { setMoneyContext } = await import('../../money/money.ts');
const { RecordDrawer } = await import('./RecordDrawer');
const { tillReturnStarter } = await import('../refund/till-return-hook.ts');

// A sale of 120 € paid 70 in cash and 50 by card, whose cash a later correction turned into a transfer, then refunded 20 € into a credit note.
const sale: JournalEntry = {
  id: 'e-sale', sequence_number: 7, terminal_id: 't1', terminal_label: 'Comptoir', entry_type: 'sale', occurred_at: '2026-03-02T09:30:00Z', amount_total_cents: 12000, entry_hash: 'abcdef0123',
  sale_id: 's1', sale_receipt_number: 'T-2026-000007',
  payload: { total_ttc_cents: 12000, total_ht_cents: 10000, total_vat_cents: 2000, by_rate: [{ vat_rate: 20, ht_cents: 10000, vat_cents: 2000, ttc_cents: 12000 }], lines: [{ product_name: 'Casque', quantity: 2, unit_ttc_cents: 6000, line_ttc_cents: 12000 }], payments: [{ method: 'cash', amount_cents: 7000 }, { method: 'card', amount_cents: 5000 }] },
};
const correction: JournalEntry = {
  id: 'e-corr', sequence_number: 8, terminal_id: 't1', entry_type: 'correction', occurred_at: '2026-03-02T09:40:00Z', amount_total_cents: 0, entry_hash: 'ffff',
  payload: { correction_kind: 'payment_breakdown', sale_id: 's1', previous: [{ method: 'cash', amount_cents: 7000 }, { method: 'card', amount_cents: 5000 }], next: [{ method: 'transfer', amount_cents: 7000 }, { method: 'card', amount_cents: 5000 }], reason: { note: 'Virement reçu' } },
};
const refund: JournalEntry = {
  id: 'e-refund', sequence_number: 9, terminal_id: 't1', terminal_label: 'Comptoir', entry_type: 'refund', occurred_at: '2026-03-02T10:00:00Z', amount_total_cents: -2000, entry_hash: '0000',
  refund_receipt_number: 'R-2026-000001',
  payload: { mode: 'credit_note', sale_id: 'e-sale', credit_note_issued: { stored_value_id: 'sv9', code_last4: 'K7Q2' }, reason: { code: 'other', note: 'Rayure' }, settlement: { legs: [{ method: 'credit_note', amount_cents: 2000 }] } },
};
const liveSale = { id: 's1', establishment_id: 'shop', occurred_at: sale.occurred_at, receipt_number: 'T-2026-000007', total_ttc_cents: 12000, lines: [{ product_id: 'p1', product_name: 'Casque', quantity: 2, unit_ttc_cents: 6000, line_ttc_cents: 12000, returned_quantity: 1 }], packs: [], payments: [], invoice: null, note: null, note_is_public: false };

let answer: (request: ArrivedRequest) => PlannedAnswer = () => ({ status: 404, body: { message: 'NOT_FOUND' } });
let service: Awaited<ReturnType<typeof startLoopbackService>>;
beforeAll(async () => {
  setMoneyContext({ currency: 'EUR', locale: 'fr-FR', legal_country_code: 'FR' });
  service = await startLoopbackService((request) => answer(request));
  serveFrom(service.url);
});
afterAll(() => service.close());
beforeEach(() => {
  service.arrived.length = 0;
  answer = (request) => (request.path === 'GET /sales/s1' ? { status: 200, body: liveSale } : { status: 404, body: { message: 'NOT_FOUND' } });
});

function open(route: Record<string, string>, entry: JournalEntry | null, entries: readonly JournalEntry[], onClose = () => {}) {
  const access = ownerAccess('journal');
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retryDelay: 0 } } })}>
      <NavigationProvider access={access}>
        <RecordPanelsProvider>
          <RecordDrawer route={{ screen: 'journal', ...route }} entry={entry} entries={entries} onClose={onClose} />
        </RecordPanelsProvider>
      </NavigationProvider>
    </QueryClientProvider>,
  );
}
const textOf = (testId: string) => screen.getByTestId(testId).textContent;

test('a sale opens the sale drawer: sealed totals, the replaced method struck toward the corrected one, the refunds and what is left', async () => {
  open({ saleId: 's1' }, sale, [refund, correction, sale]);
  const drawer = await screen.findByTestId('sale-drawer');
  expect(within(drawer).getByRole('heading').textContent).toBe('Vente de +120,00\u202f€');
  expect(textOf('sale-drawer-total')).toContain('120,00');
  expect(textOf('sale-drawer-net')).toContain('100,00');
  const payments = screen.getAllByTestId('sale-drawer-payment');
  expect(within(payments[0]!).getByTestId('sale-drawer-superseded').textContent).toBe('Espèces');
  expect(within(payments[0]!).getByTestId('sale-drawer-corrected-to').textContent).toBe(' → Virement');
  expect(within(payments[1]!).queryByTestId('sale-drawer-superseded')).toBeNull();
  expect(textOf('sale-drawer-refunds')).toContain('−20,00');
  // With a refund, the live sale is read too: its returned quantity is struck.
  await waitFor(() => expect(screen.getByTestId('sale-drawer-returned').textContent).toBe('2'));
  expect(service.arrived.some((request) => request.path.startsWith('GET /journal/by-sale'))).toBe(false);
});

test('the till taking the sale back on its ticket closes the sale drawer', async () => {
  tillReturnStarter.set(async () => ({ outcome: 'started' }));
  answer = (request) =>
    request.path === 'GET /users/me'
      ? { status: 200, body: { id: 'owner', role: 'operator', permissions: { can_refund: true, can_view_journal: true }, locale: 'fr' } }
      : request.path === 'GET /sales/s1'
        ? { status: 200, body: liveSale }
        : { status: 404, body: { message: 'NOT_FOUND' } };
  const closed = vi.fn();
  try {
    open({ saleId: 's1' }, sale, [sale], closed);
    await userEvent.click(await screen.findByTestId('sale-refund'));
    await waitFor(() => expect(closed).toHaveBeenCalledTimes(1));
    expect(screen.queryByTestId('refund-form')).toBeNull();
  } finally {
    tillReturnStarter.set(null);
  }
});

test('any other entry opens the entry drawer: a refund with its credit note, reason and legs', async () => {
  open({ entryId: 'e-refund' }, refund, [refund, sale]);
  await screen.findByTestId('entry-drawer');
  expect(screen.queryByTestId('sale-drawer')).toBeNull();
  expect(textOf('refund-entry-credit-note')).toBe('AvoirAV-••••-••••-K7Q2');
  expect(textOf('refund-entry-reason')).toBe('MotifAutre · Rayure');
  expect(textOf('refund-entry-legs')).toContain('Ajouté à l’avoir');
  expect(screen.getByTestId('refund-entry-receipt')).toBeTruthy();
});

test('a drawer close shows its count, the reason given since for its variance and the documents for it', async () => {
  const close: JournalEntry = {
    id: 'e-close', sequence_number: 12, terminal_id: 't1', terminal_label: 'Comptoir', entry_type: 'session_close', occurred_at: '2026-03-02T19:00:00Z', amount_total_cents: 14500, entry_hash: 'cccc',
    entry_cash_session_id: 'cs1', cash_session: { opening_entry_id: null, closing_entry_id: 'e-close', variance_entry_id: 'e-var' },
    payload: { counted_cash_cents: 14500, expected_cash_cents: 15000, variance_cents: -500, card_counted_cents: 5000, card_expected_cents: 5000 },
  };
  const justification: JournalEntry = {
    id: 'e-var', sequence_number: 13, terminal_id: 't1', entry_type: 'cash_variance_justification', occurred_at: '2026-03-02T19:05:00Z', amount_total_cents: -500, entry_hash: 'dddd',
    payload: { variance_cents: -500, variance_reason: 'change_error', variance_reason_comment: 'Rendu sur 50 €' },
  };
  answer = (request) => {
    if (request.path === 'GET /stock-documents/cash-sessions/cs1') return { status: 200, body: [{ id: 'd1', owner_kind: 'cash_session', owner_id: 'cs1', file_name: 'note-caisse.pdf', content_type: 'application/pdf', size_bytes: 12, created_at: '2026-03-02T19:06:00Z', detached_at: null }] };
    // Opened with only itself listed, the close reads the justification it has since.
    if (request.path === 'GET /journal/e-var') return { status: 200, body: justification };
    return { status: 404, body: { message: 'NOT_FOUND' } };
  };
  open({ entryId: 'e-close' }, close, [close]);
  await screen.findByTestId('session-entry');
  expect(textOf('session-entry-card-check')).toContain('50,00');
  await waitFor(() => expect(textOf('session-entry-reason')).toBe('Motif de l’écartErreur de rendu de monnaie · Rendu sur 50 €'));
  await waitFor(() => expect(textOf('session-entry-documents')).toContain('note-caisse.pdf'));
  expect(screen.getByTestId('session-entry-document-open').textContent).toBe('Ouvrir');
});

test('a payment correction shows the payments before, struck, and after, with its reason', async () => {
  open({ entryId: 'e-corr' }, correction, [correction, sale]);
  const body = await screen.findByTestId('correction-entry');
  expect([...body.querySelectorAll('s')].map((struck) => struck.textContent)).toEqual(['Espèces', '70,00\u202f€', 'Carte (TPE externe)', '50,00\u202f€']);
  expect(body.textContent).toContain('Virement70,00');
  expect(body.textContent).toContain('MotifVirement reçu');
});

test('a correction of a refund’s legs shows every leg before, struck, and after, named by how the money went back, with its reason', async () => {
  // Every leg a refund carries: the fixed ones stay, cash moves onto the external terminal.
  const fixed = [
    { method: 'card', amount_cents: 1000, brand: 'Visa', last4: '4242' },
    { method: 'stored_value_restore', amount_cents: 500 },
    { method: 'credit_note', amount_cents: 300 },
    { method: 'trade_in_return', amount_cents: 200 },
    { method: 'tender_manual', amount_cents: 100, payment_scheme: 'wero' },
  ];
  const legCorrection: JournalEntry = {
    id: 'e-legs', sequence_number: 10, terminal_id: 't1', entry_type: 'correction', occurred_at: '2026-03-02T10:10:00Z', amount_total_cents: 0, entry_hash: 'eeee',
    payload: {
      correction_kind: 'refund_payment_breakdown', target: 'refund', refund_entry_id: 'e-refund', reason: 'Rendu sur le TPE',
      previous_legs: [...fixed, { method: 'cash', amount_cents: 1000 }, { method: 'card_manual', amount_cents: 200 }],
      legs: [...fixed, { method: 'card_manual', amount_cents: 1200 }],
      // The service seals a correction's reason as its text.
    } as unknown as JournalEntry['payload'],
  };
  open({ entryId: 'e-legs' }, legCorrection, [legCorrection, refund, sale]);
  const body = await screen.findByTestId('correction-entry');
  const struck = [...body.querySelectorAll('s')].map((node) => node.textContent ?? '');
  expect(struck.filter((_, index) => index % 2 === 0)).toEqual([
    'Sur la carte Visa •••• 4242', 'Recrédité sur la carte ou l’avoir utilisé', 'Ajouté à l’avoir', 'Part de la reprise', 'Remboursé dans l\'appli Wero', 'Rendu en espèces', 'Sur le TPE externe',
  ]);
  expect(struck.filter((_, index) => index % 2 === 1)).toEqual(['10,00\u202f€', '5,00\u202f€', '3,00\u202f€', '2,00\u202f€', '1,00\u202f€', '10,00\u202f€', '2,00\u202f€']);
  expect(body.textContent).toContain('AprèsSur la carte Visa •••• 4242');
  expect(body.textContent).toContain('Sur le TPE externe12,00');
  expect(body.textContent).toContain('MotifRendu sur le TPE');
  expect(body.textContent).not.toMatch(/journal\.|_manual|_return|_restore|credit_note/);
});

test('opened by a link, the sale drawer asks for the sale’s entry once; another shop’s sale shows only its live record', async () => {
  answer = (request) =>
    request.path === 'GET /sales/s9' ? { status: 200, body: { ...liveSale, id: 's9', establishment_id: 'north', establishment_name: 'Cycles Nord' } } : { status: 404, body: { message: 'ENTRY_NOT_FOUND' } };
  open({ saleId: 's9' }, null, []);
  await waitFor(() => expect(textOf('sale-drawer-other-shop')).toBe('Vente de la boutique Cycles Nord : consultation seule.'));
  expect(screen.queryByTestId('sale-drawer-side')).toBeNull();
  expect(screen.queryByTestId('sale-unit-correct')).toBeNull();
  expect(textOf('sale-drawer-total')).toContain('120,00');
  await new Promise((resolve) => setTimeout(resolve, 200));
  expect(service.arrived.filter((request) => request.path === 'GET /journal/by-sale/s9')).toHaveLength(1);
});

test('on an invoiced sale, a unit correction says the invoice keeps the old unit and asks again before it is saved', async () => {
  const invoiced = {
    ...liveSale, cash_session_open: true, invoice: { id: 'i1', number: 'F-2026-0012', pdf_status: 'ready', pdf_url: null, note_snapshot: null, outdated_reasons: [] },
    lines: [{ ...liveSale.lines[0], returned_quantity: 0, units: [{ id: 'slu1', tracked_item_id: 'u1', identifier: 'SN-1', returned: false, traded_in: false }] }],
  };
  answer = (request) => {
    if (request.path === 'GET /sales/s1') return { status: 200, body: invoiced };
    if (request.path === 'GET /tracked-items/sellable') return { status: 200, body: [{ id: 'u1', identifier: 'SN-1' }, { id: 'u2', identifier: 'SN-2' }] };
    if (request.path === 'POST /sales/s1/units') return { status: 200, body: invoiced };
    return { status: 404, body: { message: 'NOT_FOUND' } };
  };
  open({ saleId: 's1' }, { ...sale, payload: { ...sale.payload, lines: [{ product_name: 'Casque', quantity: 1, tracked_item_ids: ['u1'] }] } }, [sale]);
  await userEvent.click(await screen.findByTestId('sale-unit-correct'));
  const picker = await screen.findByTestId('sale-unit-picker');
  const options = await within(picker).findAllByTestId('sale-unit-option');
  expect(options.map((option) => option.textContent)).toEqual(['SN-2']);
  expect(within(picker).getByTestId('sale-unit-invoiced').textContent).toBe('La facture F-2026-0012 garde l’ancien exemplaire. Le ticket réimprimé portera le nouveau.');
  await userEvent.click(options[0]!);
  await userEvent.click(within(picker).getByTestId('sale-unit-save'));
  expect(within(picker).getByTestId('sale-unit-save').textContent).toBe('Confirmer la correction');
  expect(service.arrived.some((request) => request.path === 'POST /sales/s1/units')).toBe(false);
  await userEvent.click(within(picker).getByTestId('sale-unit-save'));
  await waitFor(() => expect(screen.queryByTestId('sale-unit-picker')).toBeNull());
  expect(JSON.parse(service.arrived.find((request) => request.path === 'POST /sales/s1/units')!.body)).toEqual({ corrections: [{ sale_line_unit_id: 'slu1', tracked_item_id: 'u2' }] });
});

// Waits on the drawer's own 3-second refresh: a few seconds of real time, with room for a loaded machine.
test('while the sale’s invoice file is being made, the sale is asked again, and no longer once it is ready', { timeout: 30_000 }, async () => {
  const invoice = (pdf_status: string) => ({ id: 'i1', number: 'F-2026-0012', pdf_status, pdf_url: null, note_snapshot: null, outdated_reasons: [] });
  let asked = 0;
  answer = (request) => {
    if (request.path !== 'GET /sales/s1') return { status: 404, body: { message: 'NOT_FOUND' } };
    asked += 1;
    return { status: 200, body: { ...liveSale, invoice: invoice(asked === 1 ? 'pending' : 'ready') } };
  };
  open({ saleId: 's1' }, sale, [refund, sale]);
  await waitFor(() => expect(textOf('sale-drawer-invoice')).toContain('F-2026-0012'));
  await waitFor(() => expect(asked).toBe(2), { timeout: 15_000 });
  await new Promise((resolve) => setTimeout(resolve, 4_000));
  expect(asked).toBe(2);
});

test('from another screen, a sale link opens the sale in a panel, read by the sale’s id', async () => {
  answer = (request) => {
    if (request.path === 'GET /journal/by-sale/s1') return { status: 200, body: sale };
    if (request.path === 'GET /sales/s1') return { status: 200, body: liveSale };
    return { status: 404, body: { message: 'NOT_FOUND' } };
  };
  window.history.replaceState(null, '', '#/registreReprises');
  function OpenSale() {
    const panels = useRecordPanels();
    return <button type="button" onClick={() => panels.open({ kind: 'sale', id: 's1' })}>open</button>;
  }
  const access = { viewer: { role: 'owner' as const }, training: false, tarvoLinked: false, tradeInsOffered: true, built: new Set(['journal', 'registreReprises'] as const) };
  render(
    <QueryClientProvider client={new QueryClient()}>
      <NavigationProvider access={access}>
        <RecordPanelsProvider>
          <OpenSale />
        </RecordPanelsProvider>
      </NavigationProvider>
    </QueryClientProvider>,
  );
  await userEvent.click(screen.getByText('open'));
  const panel = await screen.findByTestId('sale-panel');
  await waitFor(() => expect(within(panel).getByTestId('sale-drawer-total').textContent).toContain('120,00'));
  await waitFor(() => expect(within(screen.getByTestId('record-panel')).getByRole('heading').textContent).toBe('Vente de +120,00\u202f€'));
  expect(service.arrived.filter((request) => request.path === 'GET /journal/by-sale/s1')).toHaveLength(1);
});

test('a sale panel opened by the sale’s id takes the refunds that come with its entry, and offers the refund as the journal does', async () => {
  answer = (request) => {
    if (request.path === 'GET /users/me') return { status: 200, body: { id: 'owner', role: 'operator', permissions: { can_refund: true, can_view_journal: true }, locale: 'fr' } };
    if (request.path === 'GET /journal/by-sale/s1') return { status: 200, body: { ...sale, refunds: [refund] } };
    if (request.path === 'GET /sales/s1') return { status: 200, body: liveSale };
    return { status: 404, body: { message: 'NOT_FOUND' } };
  };
  window.history.replaceState(null, '', '#/journal');
  open({ saleId: 's1' }, null, []);
  await waitFor(() => expect(textOf('sale-drawer-refunds')).toContain('−20,00'));
  expect(textOf('sale-drawer-net')).toContain('100,00');
  expect(await screen.findByTestId('sale-refund')).not.toBeNull();
});

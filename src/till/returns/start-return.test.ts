import { describe, expect, it, vi } from 'vitest';
import { BLANK_TICKET, type TicketContext, type TicketState } from '../ticket/ticket-state.ts';
import type { ReturnableSale } from './returns.api.ts';
import { returnContextOf, startReturn, type StartDeps } from './start-return.ts';

const sale = (fields: Partial<ReturnableSale> = {}): ReturnableSale => ({
  sale_id: 'sale-1',
  sale_entry_id: 'entry-1',
  receipt_number: 'T-000042',
  occurred_at: '2026-12-20T10:00:00.000Z',
  customer: { id: 'cust-1', name: 'Camille Martin' },
  returnable: true,
  refundable_total_cents: 5_000,
  lines: [],
  packs: [],
  trade_in: null,
  ...fields,
});

const otherContext = (kind: 'balance' | 'special_order'): TicketContext =>
  kind === 'balance'
    ? { kind, context: { orderId: 'o', productId: 'p', label: { productName: 'Solde', variantLabel: null }, payCents: 100, expectedBalanceCents: 100, vatRate: null, customerId: null } }
    : { kind, context: { expectedOn: '', notifyOnArrival: true } };

function harness(ticket: TicketState, fields: { sessionOpen?: boolean; recording?: boolean; sale?: ReturnableSale | Error; customer?: Error } = {}) {
  let current = ticket;
  const deps: StartDeps = {
    ticket: () => current,
    sessionOpen: fields.sessionOpen ?? true,
    recording: fields.recording ?? false,
    readSale: vi.fn(async () => {
      if (fields.sale instanceof Error) throw fields.sale;
      return fields.sale ?? sale();
    }),
    readCustomer: vi.fn(async (id: string) => {
      if (fields.customer) throw fields.customer;
      return { id, name: 'Camille Martin' };
    }),
    setReturnContext: (context) => (current = { ...current, context: { kind: 'return', context } }),
    setCustomer: (customer) => (current = { ...current, customer }),
  };
  return { deps, ticket: () => current };
}

describe('starting a return', () => {
  it.each([
    ['no drawer open', BLANK_TICKET, { sessionOpen: false }, 'no_session'],
    ['a terminal payment on the ticket', { ...BLANK_TICKET, paymentLines: [{ method: 'card_stripe', amountCents: 500, terminalCapture: true }] }, {}, 'payment_started'],
    ['a tender line on the ticket', { ...BLANK_TICKET, paymentLines: [{ method: 'cash', amountCents: 500 }] }, {}, 'payment_started'],
    ['a recording in flight', BLANK_TICKET, { recording: true }, 'payment_started'],
    ['a return of another sale', { ...BLANK_TICKET, context: { kind: 'return', context: returnContextOf(sale({ sale_id: 'sale-2' })) } }, {}, 'other_return'],
    ['a booking balance', { ...BLANK_TICKET, context: otherContext('balance') }, {}, 'ticket_busy'],
    ['a special order being drafted', { ...BLANK_TICKET, context: otherContext('special_order') }, {}, 'ticket_busy'],
    ['a sale with nothing left to give back', BLANK_TICKET, { sale: sale({ refundable_total_cents: 0 }) }, 'all_returned'],
    ['a sale that cannot be read', BLANK_TICKET, { sale: new Error('NETWORK') }, 'lookup_failed'],
  ] as const)('is refused with %s, the ticket unchanged', async (_, ticket, fields, refusal) => {
    const run = harness(ticket as TicketState, fields);
    expect(await startReturn('sale-1', run.deps)).toEqual({ outcome: 'refused', refusal });
    expect(run.ticket()).toBe(ticket);
  });

  it('leaves a sale only the journal can take back to the journal', async () => {
    const run = harness(BLANK_TICKET, { sale: sale({ returnable: false }) });
    expect(await startReturn('sale-1', run.deps)).toEqual({ outcome: 'in_place' });
    expect(run.ticket().context).toBeNull();
  });

  it('opens the return with nothing chosen, the sale’s customer put on a ticket that has none, articles kept', async () => {
    const withArticles = { ...BLANK_TICKET, cart: [{ product: { id: 'p' }, quantity: 1 }] } as unknown as TicketState;
    const run = harness(withArticles);
    expect(await startReturn('sale-1', run.deps)).toEqual({ outcome: 'started', customerPreloadFailed: false });
    expect(run.ticket()).toMatchObject({
      cart: withArticles.cart,
      customer: { id: 'cust-1' },
      context: { kind: 'return', context: { saleId: 'sale-1', saleEntryId: 'entry-1', receiptNumber: 'T-000042', customerId: 'cust-1', selection: { lines: [], packs: [] }, pending: null } },
    });
  });

  it('keeps the ticket’s own customer, and says so when the sale’s could not be read', async () => {
    const mine = harness({ ...BLANK_TICKET, customer: { id: 'cust-9', name: 'Autre' } });
    await startReturn('sale-1', mine.deps);
    expect(mine.ticket().customer?.id).toBe('cust-9');
    expect(mine.deps.readCustomer).not.toHaveBeenCalled();

    const failing = harness(BLANK_TICKET, { customer: new Error('NETWORK') });
    expect(await startReturn('sale-1', failing.deps)).toEqual({ outcome: 'started', customerPreloadFailed: true });
    expect(failing.ticket()).toMatchObject({ customer: null, context: { kind: 'return' } });
  });

  it('starting the same sale again keeps the return already chosen', async () => {
    const chosen = { ...returnContextOf(sale()), selection: { lines: [{ saleLineId: 'l1', quantity: 1, unitIds: [] }], packs: [] } };
    const run = harness({ ...BLANK_TICKET, context: { kind: 'return', context: chosen } });
    expect((await startReturn('sale-1', run.deps)).outcome).toBe('started');
    expect(run.ticket().context).toEqual({ kind: 'return', context: chosen });
  });
});

import { beforeEach, describe, expect, test } from 'vitest';
import { sampleProduct } from '../../catalogue/testing/sample-product.ts';
import { addArticle } from './cart.ts';
import { HELD_TICKETS_KEY, TRAINING_HELD_TICKETS_KEY } from './held-ticket-keys.ts';
import { MAX_HELD_TICKETS, readHeldStore, type HeldStorage } from './held-tickets.ts';
import { createTicketStore } from './ticket-store.ts';
import { BLANK_TICKET, type TicketState } from './ticket-state.ts';

const local: HeldStorage = {
  read: (key) => localStorage.getItem(key),
  write(key, value) {
    try {
      localStorage.setItem(key, value);
      return true;
    } catch {
      return false;
    }
  },
  remove: (key) => localStorage.removeItem(key),
};

let ids = 0;
const clock = { newId: () => `held-${++ids}`, now: () => '2026-12-21T10:00:00.000Z' };
const open = (sessionId: string) => ({ state: 'open', sessionId }) as const;

function storeOn(storage: HeldStorage = local, heldKey = HELD_TICKETS_KEY) {
  const store = createTicketStore({ storage, heldKey, clock });
  store.syncSession(open('s-1'));
  return store;
}

const tube = sampleProduct({ name: 'tube', stock_qty: null });
const withTube = (ticket: TicketState = BLANK_TICKET): TicketState => {
  const added = addArticle(ticket, tube, null);
  if (!added.ok) throw new Error('refused');
  return added.ticket;
};

beforeEach(() => {
  localStorage.clear();
  ids = 0;
});

describe('holding', () => {
  test.each<[string, TicketState, string]>([
    ['a blank ticket', BLANK_TICKET, 'blank'],
    ['a ticket with a payment line', { ...withTube(), paymentLines: [{ method: 'cash', amountCents: 100 }] }, 'payment'],
    [
      'a ticket settling a quote',
      { ...BLANK_TICKET, context: { kind: 'deposit', context: { quoteId: 'q', quoteNumber: 'DEV-000001', productId: 'p', amountCents: 100, shares: [], vatTreatment: 'standard', origin: 'quote' } } },
      'quote',
    ],
    ['a ticket preparing a special order', { ...withTube(), context: { kind: 'special_order', context: { expectedOn: '', notifyOnArrival: true } } }, 'special_order'],
  ])('refuses %s', (_, ticket, reason) => {
    const store = storeOn();
    store.replaceTicket(ticket);
    expect(store.hold(0)).toEqual({ ok: false, reason });
    expect(store.getState().ticket).toBe(ticket);
    expect(localStorage.getItem(HELD_TICKETS_KEY)).toBeNull();
  });

  test('parks up to six tickets, each leaving a blank ticket and a new generation, and refuses the seventh', () => {
    const store = storeOn();
    for (let held = 0; held < MAX_HELD_TICKETS; held++) {
      store.replaceTicket(withTube());
      const generation = store.getState().generation;
      expect(store.hold(800).ok).toBe(true);
      expect(store.getState()).toMatchObject({ ticket: BLANK_TICKET, generation: generation + 1 });
    }
    store.replaceTicket(withTube());
    expect(store.hold(800)).toEqual({ ok: false, reason: 'full' });
    expect(readHeldStore(local, HELD_TICKETS_KEY)?.tickets).toHaveLength(MAX_HELD_TICKETS);
  });

  test('refuses to park what cannot be written, so the ticket is not lost at restart', () => {
    const full: HeldStorage = { ...local, write: () => false };
    const store = storeOn(full);
    const ticket = withTube();
    store.replaceTicket(ticket);
    expect(store.hold(800)).toEqual({ ok: false, reason: 'not_saved' });
    expect(store.getState().ticket).toBe(ticket);
    expect(store.heldTickets()).toEqual([]);
  });

  test('nothing can be parked until the session is known to be open', () => {
    const store = createTicketStore({ storage: local, heldKey: HELD_TICKETS_KEY, clock });
    store.replaceTicket(withTube());
    expect(store.hold(800)).toEqual({ ok: false, reason: 'blank' });
  });
});

describe('resuming', () => {
  test('swaps a ticket in progress with the held one, under a new id and the current total', () => {
    const store = storeOn();
    const parked = { ...withTube(), note: { text: 'first', isPublic: false } };
    store.replaceTicket(parked);
    store.hold(800);
    const current = withTube(withTube());
    store.replaceTicket(current);

    const outcome = store.resume('held-1', 1_600);
    expect(outcome.ok).toBe(true);
    expect(store.getState().ticket).toEqual(parked);
    expect(store.heldTickets()).toEqual([{ id: 'held-2', heldAt: clock.now(), totalCents: 1_600, ticket: current }]);
    expect(readHeldStore(local, HELD_TICKETS_KEY)?.tickets.map((held) => held.id)).toEqual(['held-2']);
  });

  test('onto a blank ticket takes the held one out of the list', () => {
    const store = storeOn();
    store.replaceTicket(withTube());
    store.hold(800);
    expect(store.resume('held-1', 0).ok).toBe(true);
    expect(store.heldTickets()).toEqual([]);
    expect(localStorage.getItem(HELD_TICKETS_KEY)).toBeNull();
  });

  test.each<[string, Partial<TicketState>, string]>([
    ['a payment is under way', { paymentLines: [{ method: 'cash', amountCents: 100 }] }, 'payment'],
    ['the ticket prepares a return', { context: { kind: 'return', context: {} as never } }, 'return'],
  ])('is refused while %s', (_, current, reason) => {
    const store = storeOn();
    store.replaceTicket(withTube());
    store.hold(800);
    store.replaceTicket({ ...withTube(), ...current });
    expect(store.resume('held-1', 0)).toEqual({ ok: false, reason });
    expect(store.heldTickets()).toHaveLength(1);
  });

  test.each([
    ['a swap', () => withTube(withTube())],
    ['a resume onto a blank ticket', () => BLANK_TICKET],
  ])('%s that cannot be written is refused, the tickets staying where they were', (_, current) => {
    let writable = true;
    const flaky: HeldStorage = { ...local, write: (key, value) => writable && local.write(key, value) };
    const store = storeOn(flaky);
    for (const _ of [1, 2]) {
      store.replaceTicket(withTube());
      store.hold(800);
    }
    const ticket = current();
    store.replaceTicket(ticket);
    writable = false;
    expect(store.resume('held-1', 1_600)).toEqual({ ok: false, reason: 'not_saved' });
    expect(store.getState().ticket).toBe(ticket);
    expect(store.heldTickets().map((held) => held.id)).toEqual(['held-1', 'held-2']);
  });
});

describe('the store and the cash session', () => {
  test('a store of another session, or any store with no session open, is dropped once known; a lookup in doubt keeps it', () => {
    const first = storeOn();
    first.replaceTicket(withTube());
    first.hold(800);

    const restarted = createTicketStore({ storage: local, heldKey: HELD_TICKETS_KEY, clock });
    restarted.syncSession({ state: 'unknown' });
    expect(localStorage.getItem(HELD_TICKETS_KEY)).not.toBeNull();
    expect(restarted.heldTickets()).toEqual([]);
    restarted.syncSession(open('s-1'));
    expect(restarted.heldTickets()).toHaveLength(1);

    const nextDay = createTicketStore({ storage: local, heldKey: HELD_TICKETS_KEY, clock });
    nextDay.syncSession(open('s-2'));
    expect(nextDay.heldTickets()).toEqual([]);
    expect(localStorage.getItem(HELD_TICKETS_KEY)).toBeNull();

    first.replaceTicket(withTube());
    first.hold(800);
    const closed = createTicketStore({ storage: local, heldKey: HELD_TICKETS_KEY, clock });
    closed.syncSession({ state: 'none' });
    expect(localStorage.getItem(HELD_TICKETS_KEY)).toBeNull();
  });

  test('training parks under its own key', () => {
    const training = storeOn(local, TRAINING_HELD_TICKETS_KEY);
    training.replaceTicket(withTube());
    training.hold(800);
    expect(localStorage.getItem(HELD_TICKETS_KEY)).toBeNull();
    expect(readHeldStore(local, TRAINING_HELD_TICKETS_KEY)?.tickets).toHaveLength(1);
    expect(storeOn().heldTickets()).toEqual([]);
  });

  test.each([
    ['unreadable text', '{not json'],
    ['a list', '[]'],
    ['a session that is not text', JSON.stringify({ registerSessionId: 7, tickets: [] })],
    ['tickets that are not a list', JSON.stringify({ registerSessionId: 's-1', tickets: {} })],
  ])('%s reads as no held tickets', (_, stored) => {
    localStorage.setItem(HELD_TICKETS_KEY, stored);
    expect(readHeldStore(local, HELD_TICKETS_KEY)).toBeNull();
    expect(storeOn().heldTickets()).toEqual([]);
  });

  test('a balance parked in the older shape reads its amount as both the amount to pay and the balance', () => {
    const context = { kind: 'balance', context: { orderId: 'o', productId: 'p', label: { productName: 'Vélo', variantLabel: null }, balanceCents: 12_000, vatRate: 20, customerId: null } };
    localStorage.setItem(HELD_TICKETS_KEY, JSON.stringify({ registerSessionId: 's-1', tickets: [{ id: 'h', heldAt: clock.now(), totalCents: 0, ticket: { ...BLANK_TICKET, showPayment: true, context } }] }));
    const held = storeOn().heldTickets()[0]!.ticket;
    expect(held.showPayment).toBe(false);
    expect(held.context).toMatchObject({ kind: 'balance', context: { payCents: 12_000, expectedBalanceCents: 12_000 } });
  });
});

test('choosing another customer resets a chosen VAT exemption; the same customer keeps it', () => {
  const store = storeOn();
  const customer = { id: 'c-1', name: 'Atelier Dupont', vat_number: 'FR11123456782', billing_country: 'FR' };
  store.setSelectedCustomer(customer);
  const exempt = { treatment: 'intra_eu_b2b', check: { valid: true }, unverifiedAccepted: false } as never;
  store.setVat(exempt);
  store.setSelectedCustomer({ ...customer });
  expect(store.getState().ticket.vat).toBe(exempt);
  store.setSelectedCustomer({ ...customer, id: 'c-2' });
  expect(store.getState().ticket.vat.treatment).toBe('standard');
});

import { describe, expect, test } from 'vitest';
import type { HeldStorage } from '../ticket/held-tickets.ts';
import { BLANK_TICKET, type TicketState } from '../ticket/ticket-state.ts';
import { PENDING_SALE_KEY, readPendingSale } from './pending-sale.ts';
import { endAttempt, IDLE_SUBMISSION, startAttempt } from './sale-submission.ts';
import { createSubmissionStore } from './submission-store.ts';

/** The device's storage as a page sees it; a new store on the same map is the till restarted. */
function deviceStorage() {
  const slots = new Map<string, string>();
  const storage: HeldStorage = {
    read: (key) => slots.get(key) ?? null,
    write: (key, value) => {
      slots.set(key, value);
      return true;
    },
    remove: (key) => void slots.delete(key),
  };
  return { slots, storage };
}

const sold: TicketState = { ...BLANK_TICKET, customer: { id: 'c-1', name: 'Léa Martin' } as TicketState['customer'], showPayment: true };
const body = { lines: [{ product_id: 'p-1', quantity: 1 }], payments: [{ method: 'cash', amount_cents: 2000 }] };

function sendOnce(storage: HeldStorage) {
  const store = createSubmissionStore(storage, PENDING_SALE_KEY, () => sold);
  const started = startAttempt(store.get(), body, () => 'key-1');
  if (!started.ok) throw new Error(started.reason);
  store.set(started.submission);
  return { store, started };
}

describe('a recording whose outcome is unknown outlives the page', () => {
  test.each([
    ['the page went while the request was out', 'recording'],
    ['the page went after the answer was lost', 'unknown'],
  ] as const)('%s: the restarted till is locked and resends the same request under the same key', (_case, when) => {
    const { storage } = deviceStorage();
    const { store, started } = sendOnce(storage);
    if (when === 'unknown') store.set(endAttempt(store.get(), 'unknown'));

    const restarted = createSubmissionStore(storage, PENDING_SALE_KEY, () => BLANK_TICKET);
    expect(restarted.get()).toMatchObject({ status: 'outcome_unknown', key: 'key-1' });
    expect(readPendingSale(storage, PENDING_SALE_KEY)?.ticket).toMatchObject({ customer: { id: 'c-1' }, showPayment: true });
    // Whatever the restarted ticket would send now, the retry is the request sent before.
    const retry = startAttempt(restarted.get(), { lines: [] }, () => 'key-2');
    expect(retry).toMatchObject({ ok: true, resent: true, request: started.request });
  });

  test.each([
    ['recorded', 'recorded'],
    ['refused by the sale', 'refused'],
  ] as const)('once the sale is %s, the storage forgets it', (_case, outcome) => {
    const { storage, slots } = deviceStorage();
    const { store } = sendOnce(storage);
    store.set(endAttempt(store.get(), outcome));
    expect(slots.size).toBe(0);
    expect(createSubmissionStore(storage, PENDING_SALE_KEY, () => BLANK_TICKET).get()).toEqual(IDLE_SUBMISSION);
  });

  test('abandoning the ticket forgets it too', () => {
    const { storage, slots } = deviceStorage();
    const { store } = sendOnce(storage);
    store.set(endAttempt(store.get(), 'unknown'));
    store.set(IDLE_SUBMISSION);
    expect(slots.size).toBe(0);
  });

  test.each([
    ['text that is not JSON', '{'],
    ['a request under another key', JSON.stringify({ key: 'key-1', bodyPrint: '{}', sent: { idempotency_key: 'key-9' }, ticket: {} })],
    ['no ticket', JSON.stringify({ key: 'key-1', bodyPrint: '{}', sent: { idempotency_key: 'key-1' } })],
    ['an empty key', JSON.stringify({ key: '', bodyPrint: '{}', sent: { idempotency_key: '' }, ticket: {} })],
  ])('a stored record with %s is not read as a pending sale', (_case, text) => {
    const { storage, slots } = deviceStorage();
    slots.set(PENDING_SALE_KEY, text);
    expect(createSubmissionStore(storage, PENDING_SALE_KEY, () => BLANK_TICKET).get()).toEqual(IDLE_SUBMISSION);
  });
});

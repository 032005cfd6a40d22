import { useSyncExternalStore } from 'react';
import type { LeaveSource } from '../../navigation/leave-guard.ts';
import { storedTraining } from '../../services/stored-identity.ts';
import { readStored, removeStored, writeStored } from '../../services/web-storage.ts';
import { pendingSaleKeyFor, readPendingSale } from '../payment/pending-sale.ts';
import { heldKeyFor } from './held-ticket-keys.ts';
import type { HeldStorage } from './held-tickets.ts';
import { createTicketStore, type TillTicketState } from './ticket-store.ts';

export const localTillStorage: HeldStorage = {
  read: (key) => readStored('local', key),
  write: (key, value) => writeStored('local', key, value),
  remove: (key) => removeStored('local', key),
};

// Training is entered and left by a managed reload, so the keys chosen here hold until the page goes.
const training = storedTraining() !== null;
export const pendingSaleKey = pendingSaleKeyFor(training);

/**
 * The till's ticket for the life of the page. It starts from the ticket of a recording whose
 * outcome is still unknown, when the page went before the service answered.
 */
export const tillTicket = createTicketStore({
  storage: localTillStorage,
  heldKey: heldKeyFor(training),
  clock: { newId: () => crypto.randomUUID(), now: () => new Date().toISOString() },
  initialTicket: readPendingSale(localTillStorage, pendingSaleKey)?.ticket,
});

export const useTillTicket = (): TillTicketState => useSyncExternalStore(tillTicket.subscribe, tillTicket.getState);

/**
 * The ticket as the leave guard sees it: its lines are work a lock, a sign-out or closing the
 * window would lose, while any screen the till is left for keeps them.
 */
export const ticketLeaveSource: LeaveSource = {
  read: () => {
    const { cart, packs } = tillTicket.getState().ticket;
    return cart.length > 0 || packs.length > 0;
  },
  staysOn: () => true,
};

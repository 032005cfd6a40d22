import { useSyncExternalStore } from 'react';
import type { LeaveSource } from '../../navigation/leave-guard.ts';
import { storedTraining } from '../../services/stored-identity.ts';
import { readStored, removeStored, writeStored } from '../../services/web-storage.ts';
import { heldKeyFor, type HeldStorage } from './held-tickets.ts';
import { createTicketStore, type TillTicketState } from './ticket-store.ts';

const localHeldStorage: HeldStorage = {
  read: (key) => readStored('local', key),
  write: (key, value) => writeStored('local', key, value),
  remove: (key) => removeStored('local', key),
};

/**
 * The till's ticket for the life of the page. Training is entered and left by a managed reload,
 * so the held-ticket key chosen here holds until the page goes.
 */
export const tillTicket = createTicketStore({
  storage: localHeldStorage,
  heldKey: heldKeyFor(storedTraining() !== null),
  clock: { newId: () => crypto.randomUUID(), now: () => new Date().toISOString() },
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

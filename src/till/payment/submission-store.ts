import { useSyncExternalStore } from 'react';
import type { HeldStorage } from '../ticket/held-tickets.ts';
import type { TicketState } from '../ticket/ticket-state.ts';
import { returnSent } from '../returns/return-context.ts';
import { localTillStorage, pendingSaleKey, tillTicket } from '../ticket/till-ticket.ts';
import { readPendingSale, storeSubmission, submissionOf } from './pending-sale.ts';
import { IDLE_SUBMISSION, ticketLocked, type Submission } from './sale-submission.ts';

/**
 * A submission kept outside the panel, so leaving the screen never loses a key whose sale may have
 * been recorded, and written through to storage with its ticket, so neither does a reload or a crash.
 */
export function createSubmissionStore(storage: HeldStorage, storageKey: string, ticketNow: () => TicketState) {
  const pending = readPendingSale(storage, storageKey);
  let submission: Submission = pending ? submissionOf(pending) : IDLE_SUBMISSION;
  const listeners = new Set<() => void>();
  return {
    get: () => submission,
    set(next: Submission) {
      submission = next;
      // A refused write loses the lock only to a crash: the sale still goes, as the page keeps its key.
      storeSubmission(storage, storageKey, next, ticketNow());
      for (const listener of listeners) listener();
    },
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** The till's one recording in progress. */
export const tillSubmission = createSubmissionStore(localTillStorage, pendingSaleKey, () => tillTicket.getState().ticket);

export const useTillSubmission = () => useSyncExternalStore(tillSubmission.subscribe, tillSubmission.get);

/** The till's own submission holds the ticket it sent (see `ticketLocked`), as does a return sent whose outcome is unknown. */
export const ticketLockedBySubmission = () => ticketLocked(tillSubmission.get()) || returnSent(tillTicket.getState().ticket);

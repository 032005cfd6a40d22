import { useSyncExternalStore } from 'react';
import { IDLE_SUBMISSION, ticketLocked, type Submission } from './sale-submission.ts';

// The till's one recording in progress, kept outside the panel so leaving the screen never loses
// a key whose sale may have been recorded.
let submission: Submission = IDLE_SUBMISSION;
const listeners = new Set<() => void>();

export const tillSubmission = {
  get: () => submission,
  set(next: Submission) {
    submission = next;
    for (const listener of listeners) listener();
  },
  subscribe(listener: () => void) {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
};

export const useTillSubmission = () => useSyncExternalStore(tillSubmission.subscribe, tillSubmission.get);

/** The till's own submission holds the ticket it sent (see `ticketLocked`). */
export const ticketLockedBySubmission = () => ticketLocked(submission);

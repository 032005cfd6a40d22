// A recording whose outcome is not known outlives the page: until the service has answered, the
// key, the request sent under it and the ticket it was made from stay in the device's storage. A
// till reloaded or restarted meanwhile reopens that ticket locked, and its retry resends the very
// request under the same key, so the service records the sale at most once.

import { readStoredValue, type HeldStorage } from '../ticket/held-tickets.ts';
import type { TicketState } from '../ticket/ticket-state.ts';
import type { Submission } from './sale-submission.ts';

export const PENDING_SALE_KEY = 'tarvo.caisse.pendingSale';
export const TRAINING_PENDING_SALE_KEY = 'tarvo.caisse.pendingSale.training';

export const pendingSaleKeyFor = (training: boolean) => (training ? TRAINING_PENDING_SALE_KEY : PENDING_SALE_KEY);

export interface PendingSale {
  readonly key: string;
  readonly bodyPrint: string;
  readonly sent: Readonly<Record<string, unknown>>;
  /** The ticket as it was sent, reopened on the payment panel after a restart. */
  readonly ticket: TicketState;
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);

/** The stored pending sale, or null when there is none or it is not of the expected shape. */
export function readPendingSale(storage: HeldStorage, storageKey: string): PendingSale | null {
  const parsed = readStoredValue(storage, storageKey);
  if (!isRecord(parsed) || !isRecord(parsed.sent) || !isRecord(parsed.ticket)) return null;
  const { key, bodyPrint, sent, ticket } = parsed;
  if (typeof key !== 'string' || key === '' || sent.idempotency_key !== key || typeof bodyPrint !== 'string') return null;
  return { key, bodyPrint, sent, ticket: ticket as unknown as TicketState };
}

/** The submission a stored pending sale stands for: its outcome is unknown, whatever it was doing. */
export function submissionOf(pending: PendingSale): Submission {
  return { status: 'outcome_unknown', key: pending.key, bodyPrint: pending.bodyPrint, sent: pending.sent, refusals: 0 };
}

/**
 * Keeps the storage in step with a submission: written while an attempt is under way or its
 * outcome unknown, removed once the outcome is known. False when the browser refused the write.
 */
export function storeSubmission(storage: HeldStorage, storageKey: string, submission: Submission, ticket: TicketState): boolean {
  if (submission.status === 'idle' || submission.key === null || submission.bodyPrint === null || submission.sent === null) {
    storage.remove(storageKey);
    return true;
  }
  const pending: PendingSale = { key: submission.key, bodyPrint: submission.bodyPrint, sent: submission.sent, ticket: { ...ticket, showPayment: true } };
  return storage.write(storageKey, JSON.stringify(pending));
}

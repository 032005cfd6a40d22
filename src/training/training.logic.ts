import { callService } from '../services/remote-call.ts';
import { storageKeys, storedSessionToken, storedTraining } from '../services/stored-identity.ts';
import { markTrainingEnding } from '../services/training-exit.ts';
import { removeStored, writeStored } from '../services/web-storage.ts';

const LEAVE_TIMEOUT_MS = 5_000;

export const trainingKeys = {
  heldTickets: 'tarvo.caisse.heldTickets.training',
  shopLive: 'tarvo.caisse.training.shop-live',
} as const;

/** Tells the service the twin session is over; the service ends an abandoned one by itself. */
export async function sendTrainingLeave(sessionId: string | null | undefined, failureNote: string): Promise<void> {
  const real = storedSessionToken();
  if (!real || !sessionId) return;
  await callService('/training/leave', { body: { session_id: sessionId }, bearer: real, unguarded: true, timeoutMs: LEAVE_TIMEOUT_MS }).catch(
    (error: unknown) => console.warn(failureNote, error),
  );
}

/**
 * Leaves training for the real shop: marks the exit first (so failures of the twin during it
 * start no second end), tells the service, then clears what training stored. The caller reloads.
 */
export async function leaveTraining(): Promise<boolean> {
  const record = storedTraining();
  if (!record) return false;
  markTrainingEnding();
  await sendTrainingLeave(record.sessionId, 'training leave failed; the server ends the session by itself');
  removeStored('session', trainingKeys.heldTickets);
  removeStored('session', storageKeys.training);
  removeStored('session', storageKeys.trainingExercise);
  removeStored('session', trainingKeys.shopLive);
  writeStored('session', storageKeys.trainingReturned, JSON.stringify({ how: 'left', sessionId: record.sessionId ?? null }));
  return true;
}

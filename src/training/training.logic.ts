import { callService, ServiceAnswerError } from '../services/remote-call.ts';
import { storageKeys, storedSessionToken, storedTraining } from '../services/stored-identity.ts';
import { markTrainingEnding } from '../services/training-exit.ts';
import { readStoredJson, removeStored, writeStored } from '../services/web-storage.ts';
import { TRAINING_HELD_TICKETS_KEY } from '../till/ticket/held-ticket-keys.ts';

const LEAVE_TIMEOUT_MS = 5_000;

export const trainingKeys = {
  heldTickets: TRAINING_HELD_TICKETS_KEY,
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
  removeStored('local', trainingKeys.heldTickets);
  removeStored('session', storageKeys.training);
  removeStored('session', storageKeys.trainingExercise);
  removeStored('session', trainingKeys.shopLive);
  writeStored('session', storageKeys.trainingReturned, JSON.stringify({ how: 'left', sessionId: record.sessionId ?? null }));
  return true;
}

/** What GET `/training/options` says. */
export interface TrainingOptions {
  available: boolean;
  enabled: boolean;
  owners: { id: string; name: string }[];
}

export type TrainingRefusal = 'not_available' | 'disabled' | 'no_right' | null;

export function trainingRefusal(options: TrainingOptions | undefined, canSell: boolean): TrainingRefusal {
  if (!options) return null;
  if (!options.available) return 'not_available';
  if (!options.enabled) return 'disabled';
  return canSell ? null : 'no_right';
}

/** The viewer supervises alone: an owner, and the only owner the options offer. */
export function viewerSupervisesAlone(options: TrainingOptions, viewer: { id: string; role?: string }): boolean {
  return viewer.role === 'owner' && options.owners.length === 1 && options.owners[0]!.id === viewer.id;
}

const entryErrors: [string, string][] = [
  ['TRAINING_NOT_AVAILABLE_HERE', 'training.refusal_not_available'],
  ['TRAINING_SWITCHED_OFF', 'training.refusal_not_available'],
  ['TRAINING_DB_NOT_CONFIGURED', 'training.error_unavailable_now'],
  ['TRAINING_DISABLED', 'training.refusal_disabled_operator'],
  ['TRAINING_SUPERVISOR_INVALID', 'training.error_supervisor'],
  ['PERMISSION', 'training.refusal_no_right'],
  ['403', 'training.refusal_no_right'],
];

export function entryErrorKey(error: unknown): string {
  const message = error instanceof Error ? error.message : '';
  const status = error instanceof ServiceAnswerError ? String(error.status) : '';
  return entryErrors.find(([code]) => message.includes(code) || status === code)?.[1] ?? 'training.error_generic';
}

export interface TrainingEntry {
  supervisor: { id: string; name: string };
  /** Exercises done before entry, from the onboarding progress. */
  completed: string[];
  /** Whether the shop was live for fiscal use; null when unknown. */
  shopLive: boolean | null;
  pendingExercise?: string;
}

/**
 * Opens a twin session and stores it, in the order the next load relies on; any refused write
 * fails the entry. The caller clears the cache and reloads.
 */
export async function enterTraining(entry: TrainingEntry): Promise<void> {
  const reply = await callService<{ access_token: string; training_token: string; session_id: string }>('/training/enter', {
    body: { supervisor_user_id: entry.supervisor.id },
  });
  const record = { token: reply.training_token, supervisorName: entry.supervisor.name, doneEarlier: entry.completed, sessionId: reply.session_id };
  const writes = [
    () => writeStored('session', storageKeys.sessionToken, reply.access_token),
    () => (entry.shopLive === null ? (removeStored('session', trainingKeys.shopLive), true) : writeStored('session', trainingKeys.shopLive, entry.shopLive ? '1' : '0')),
    () => (entry.pendingExercise ? writeStored('session', storageKeys.trainingExercise, entry.pendingExercise) : true),
    () => writeStored('session', storageKeys.training, JSON.stringify(record)),
  ];
  for (const write of writes) if (!write()) throw new Error('TRAINING_STORAGE_DENIED');
}

/**
 * After the reload that left training: the returned note, read once. After an end from the
 * service, the twin session may still be open there, so it is left once more.
 */
export function settleTrainingReturn(): 'left' | 'ended' | null {
  if (storedTraining()) return null;
  const note = readStoredJson('session', storageKeys.trainingReturned) as { how?: unknown; sessionId?: unknown } | null;
  removeStored('session', storageKeys.trainingReturned);
  if (note?.how !== 'left' && note?.how !== 'ended') return null;
  if (note.how === 'ended') {
    removeStored('local', trainingKeys.heldTickets);
    void sendTrainingLeave(typeof note.sessionId === 'string' ? note.sessionId : null, 'training leave after its end failed');
  }
  return note.how;
}

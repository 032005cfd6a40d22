import { managedReload } from './managed-reload.ts';
import { createLatchedSignal } from './signals.ts';
import { storageKeys, storedTraining } from './stored-identity.ts';
import { removeStored, writeStored } from './web-storage.ts';

/** Set once the till has begun to leave or end training; stays set until the page reloads. */
export const trainingEnding = createLatchedSignal<true>();

export function markTrainingEnding(): void {
  trainingEnding.set(true);
}

/** The service ended the training session: back to the real shop with the `ended` note. */
export function endTrainingFromService(): void {
  const record = storedTraining();
  if (trainingEnding.get() || !record) return;
  markTrainingEnding();
  removeStored('session', storageKeys.training);
  removeStored('session', storageKeys.trainingExercise);
  writeStored('session', storageKeys.trainingReturned, JSON.stringify({ how: 'ended', sessionId: record.sessionId ?? null }));
  managedReload();
}

import { createEventSignal } from './signals.ts';
import { forgetRegisterIdentity, storageKeys } from './stored-identity.ts';
import { readStored, removeStored } from './web-storage.ts';

/** Set when another computer took this register over: the label it had, or null. */
export interface TakenOverNote {
  label: string | null;
}

let note: TakenOverNote | null = null;
const changed = createEventSignal<TakenOverNote | null>();

export function takenOverNote(): TakenOverNote | null {
  return note;
}

export function subscribeTakenOver(listener: (note: TakenOverNote | null) => void): () => void {
  return changed.subscribe(listener);
}

/** Cleared by a successful adoption. */
export function clearTakenOverNote(): void {
  note = null;
  changed.emit(null);
}

/** The service gave this register to another computer: forget it, remember what it was called. */
export function registerWasTakenOver(): void {
  const label = readStored('local', storageKeys.registerLabel) || null;
  forgetRegisterIdentity();
  note = { label };
  changed.emit(note);
  removeStored('local', storageKeys.registerLabel);
}

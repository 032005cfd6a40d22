import { useSyncExternalStore } from 'react';
import type { AccountantFile } from './accountant-file.ts';

// The one send to the accountant on screen, opened from wherever a document can be downloaded;
// the frame's host shows it.

export interface AccountantSendRequest {
  file: AccountantFile;
  /** Tells a new opening from the one before, even of the same file. */
  serial: number;
}

let current: AccountantSendRequest | null = null;
let serial = 0;
const listeners = new Set<() => void>();
const notify = () => listeners.forEach((listener) => listener());

export function openAccountantSend({ file }: { file: AccountantFile }): void {
  current = { file, serial: ++serial };
  notify();
}

export function closeAccountantSend(): void {
  current = null;
  notify();
}

const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => listeners.delete(listener);
};

export const useAccountantSendRequest = (): AccountantSendRequest | null => useSyncExternalStore(subscribe, () => current);

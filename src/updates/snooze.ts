import { readStoredJson, writeStored } from '../services/web-storage';

/** "Later" on an update prompt: the version put aside and until when, in epoch milliseconds. */
export interface UpdateSnooze {
  version: string;
  until: number;
}

export const SNOOZE_KEY = 'tarvo.update.snooze';
export const SNOOZE_DURATION_MS = 4 * 60 * 60 * 1000;

/** The stored snooze; anything missing, unreadable or of the wrong shape counts as none. */
export function readSnooze(): UpdateSnooze | null {
  const stored = readStoredJson('local', SNOOZE_KEY);
  if (typeof stored !== 'object' || stored === null) return null;
  const { version, until } = stored as Record<string, unknown>;
  if (typeof version !== 'string' || typeof until !== 'number' || !Number.isFinite(until)) return null;
  return { version, until };
}

export function isSnoozed(snooze: UpdateSnooze | null, pendingVersion: string, now: number): boolean {
  return snooze !== null && snooze.version === pendingVersion && now < snooze.until;
}

/** Puts `version` aside for four hours; a storage failure only means the prompt may come back. */
export function writeSnooze(version: string, now: number): void {
  const snooze: UpdateSnooze = { version, until: now + SNOOZE_DURATION_MS };
  writeStored('local', SNOOZE_KEY, JSON.stringify(snooze));
}

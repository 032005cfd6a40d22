/**
 * Drafts of the settings page's sections, kept in memory by key for the run, so that an unsaved
 * draft survives moving to another section and back.
 */
import { useCallback, useSyncExternalStore } from 'react';

const drafts = new Map<string, unknown>();
const listeners = new Set<() => void>();

export const settingsDrafts = {
  get: <T>(key: string): T | null => (drafts.get(key) as T | undefined) ?? null,
  /** null drops the draft. */
  set(key: string, draft: unknown): void {
    if (draft === null) drafts.delete(key);
    else drafts.set(key, draft);
    for (const listener of [...listeners]) listener();
  },
  subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
};

export function useSettingsDraft<T>(key: string): [T | null, (draft: T | null) => void] {
  const draft = useSyncExternalStore(settingsDrafts.subscribe, () => settingsDrafts.get<T>(key));
  const set = useCallback((next: T | null) => settingsDrafts.set(key, next), [key]);
  return [draft, set];
}

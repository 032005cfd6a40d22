/**
 * A device setting held in memory over a storage slot: sanitised on every read and save, each
 * save rewritten whole and announced to subscribers. A failed write keeps the value for the run.
 */
export function createSettingStore<T>(sanitise: (value: unknown) => T, read: () => unknown, write: (json: string) => void) {
  let current = sanitise(read());
  const listeners = new Set<() => void>();
  return {
    get: (): T => current,
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    save(next: unknown): T {
      current = sanitise(next);
      try {
        write(JSON.stringify(current));
      } catch {
        // The in-memory value still holds for this run.
      }
      for (const listener of [...listeners]) listener();
      return current;
    },
  };
}

export type SettingStore<T> = ReturnType<typeof createSettingStore<T>>;

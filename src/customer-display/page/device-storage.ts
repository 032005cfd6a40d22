/**
 * The device's local storage, read and written guarded. When the browser refuses storage, the
 * values live in memory for the page's lifetime so that pairing still works until a reload.
 */
export interface DeviceStorage {
  read(key: string): string | null;
  write(key: string, value: string): void;
  remove(key: string): void;
}

export function createDeviceStorage(storage: () => Storage = () => window.localStorage): DeviceStorage {
  const memory = new Map<string, string>();
  return {
    read(key) {
      try {
        const stored = storage().getItem(key);
        if (stored !== null) return stored;
      } catch {
        // Refused storage: the value kept in memory, if any.
      }
      return memory.get(key) ?? null;
    },
    write(key, value) {
      memory.set(key, value);
      try {
        storage().setItem(key, value);
      } catch {
        // Kept in memory only.
      }
    },
    remove(key) {
      memory.delete(key);
      try {
        storage().removeItem(key);
      } catch {
        // Nothing stored.
      }
    },
  };
}

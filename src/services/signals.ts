/** Process-wide signals: plain values with sets of listeners. */

export type Unsubscribe = () => void;

/**
 * A value set once until reset; a listener added while it is set is called at once, so a
 * late screen never misses a signal that already fired.
 */
export function createLatchedSignal<T>() {
  let value: T | null = null;
  const listeners = new Set<(value: T) => void>();
  return {
    get: () => value,
    /** Sets the value unless already set; answers whether it took. */
    set(next: T): boolean {
      if (value !== null) return false;
      value = next;
      for (const listener of [...listeners]) listener(next);
      return true;
    },
    reset(): void {
      value = null;
    },
    subscribe(listener: (value: T) => void): Unsubscribe {
      listeners.add(listener);
      if (value !== null) listener(value);
      return () => listeners.delete(listener);
    },
  };
}

/** An event without memory: only listeners present when it fires hear it. */
export function createEventSignal<T = void>() {
  const listeners = new Set<(value: T) => void>();
  return {
    emit(value: T): void {
      for (const listener of [...listeners]) listener(value);
    },
    subscribe(listener: (value: T) => void): Unsubscribe {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** A current value with listeners; setting an equal value (by `same`) tells nobody. */
export function createValueSignal<T>(initial: T, same: (a: T, b: T) => boolean = Object.is) {
  let value = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => value,
    set(next: T): void {
      if (same(value, next)) return;
      value = next;
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener: () => void): Unsubscribe {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** The state of one flow on one screen, and the hook that holds it while the screen is shown. */
import { useEffect, useState, useSyncExternalStore } from 'react';

export function createFlowState<S extends object>(initial: S) {
  let state = initial;
  let alive = true;
  const listeners = new Set<() => void>();
  return {
    get: () => state,
    /** Nothing changes once the screen has gone away. */
    set(change: Partial<S>): void {
      if (!alive) return;
      state = { ...state, ...change };
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    alive: () => alive,
    setAlive(value: boolean): void {
      alive = value;
    },
  };
}

export type FlowState<S extends object> = ReturnType<typeof createFlowState<S>>;

/** A flow made once per screen; it stops updating when the screen unmounts. */
export function useFlow<F extends { state: FlowState<object> }>(make: () => F): F & { current: ReturnType<F['state']['get']> } {
  const [flow] = useState(make);
  useEffect(() => {
    flow.state.setAlive(true);
    return () => flow.state.setAlive(false);
  }, [flow]);
  const current = useSyncExternalStore(flow.state.subscribe, flow.state.get) as ReturnType<F['state']['get']>;
  return { ...flow, current };
}

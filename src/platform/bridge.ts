/** The object the native host injects into every page it shows (absent in a plain browser). */
export interface HostEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export interface HostBridge {
  readonly inHost: true;
  readonly platform: string;
  readonly windowLabel: string;
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen<T>(event: string, handler: (event: HostEvent<T>) => void): Promise<number>;
  unlisten(event: string, id: number): Promise<void>;
  emit(event: string, payload?: unknown): Promise<void>;
  emitTo(label: string, event: string, payload?: unknown): Promise<void>;
}

declare global {
  interface Window {
    __TARVO_HOST__?: HostBridge;
  }
}

export function findBridge(): HostBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__TARVO_HOST__;
}

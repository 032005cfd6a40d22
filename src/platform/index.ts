/**
 * Where the interface runs. This browser-only form answers for a plain browser; the host
 * module takes its place inside the desktop and mobile hosts.
 */
export interface Platform {
  setting: 'desktop' | 'browser' | 'mobile';
  name: 'linux' | 'macos' | 'android' | 'ios' | 'browser';
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
  listen<T>(event: string, handler: (payload: T) => void): Promise<() => void>;
  emitTo(label: string, event: string, payload: unknown): Promise<void>;
  windowLabel: string;
}

const notInHost = () => Promise.reject(new Error('NOT_IN_HOST'));

export const platform: Platform = {
  setting: 'browser',
  name: 'browser',
  invoke: notInHost,
  listen: notInHost,
  emitTo: notInHost,
  windowLabel: 'main',
};

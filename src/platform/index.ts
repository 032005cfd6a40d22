/**
 * Stand-in for the platform module while the host bridge lands: the browser setting only.
 * The shape is the one the whole interface relies on.
 */
export type PlatformSetting = 'desktop' | 'browser' | 'mobile';

export interface Platform {
  readonly setting: PlatformSetting;
  readonly windowLabel: string;
  invoke<T>(command: string, args?: Record<string, unknown>): Promise<T>;
  listen<T>(event: string, handler: (payload: T) => void): Promise<() => void>;
  emitTo(label: string, event: string, payload: unknown): Promise<void>;
}

export const platform: Platform = {
  setting: 'browser',
  windowLabel: 'main',
  invoke: (command) => Promise.reject(new Error(`${command}: no native host in the browser`)),
  listen: () => Promise.resolve(() => {}),
  emitTo: () => Promise.resolve(),
};

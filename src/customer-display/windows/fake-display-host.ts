/**
 * A host with monitors and windows held in memory, for the display window tests: windows appear
 * and go away through the same events the real host sends, a step at a time.
 */
import type { Monitor, WindowEventName, WindowOptions } from '../../platform';
import type { DisplayHost } from './display-window-manager.ts';

export interface FakeWindow {
  label: string;
  options: WindowOptions;
  decorated: boolean;
  position: { x: number; y: number } | null;
  size: { width: number; height: number } | null;
  shown: boolean;
}

export const monitor = (name: string | null, x: number, y: number, width: number, height: number, scaleFactor = 1): Monitor => ({
  name,
  position: { x, y },
  size: { width, height },
  scaleFactor,
});

export function createFakeDisplayHost(monitors: Monitor[], tillMonitor: Monitor | null = monitors[0] ?? null) {
  const windows = new Map<string, FakeWindow>();
  const listeners = new Map<WindowEventName, Set<(payload: { label: string }) => void>>();
  const calls: string[] = [];
  const fake = {
    monitors,
    tillMonitor,
    windows,
    calls,
    /** Set to make the next creations fail with this text. */
    createFailure: null as string | null,
    /** When false, a closed window is never reported destroyed. */
    destroysOnClose: true,
    emit(event: WindowEventName, payload: { label: string } & Record<string, unknown>) {
      for (const listener of [...(listeners.get(event) ?? [])]) listener(payload);
    },
    listenerCount: (event: WindowEventName) => listeners.get(event)?.size ?? 0,
  };
  const record = (call: string) => void calls.push(call);
  const existing = (label: string) => {
    const window = windows.get(label);
    if (!window) throw new Error(`window not found: ${label}`);
    return window;
  };
  const host: DisplayHost = {
    setting: 'desktop',
    windowLabel: 'main',
    async createWindow(label: string, options: WindowOptions) {
      record(`create ${label}`);
      await Promise.resolve();
      if (fake.createFailure) throw new Error(fake.createFailure);
      if (windows.has(label)) throw new Error(`a window labelled "${label}" already exists`);
      windows.set(label, { label, options, decorated: options.decorations ?? true, position: null, size: null, shown: false });
    },
    findWindow: async (label: string) => (windows.has(label) ? label : null),
    isDecorated: async (label: string) => existing(label).decorated,
    outerPosition: async (label: string) => existing(label).position ?? { x: 0, y: 0 },
    innerSize: async (label: string) => existing(label).size ?? { width: 0, height: 0 },
    async setPosition(label, position) {
      record(`position ${label} ${position.x},${position.y}`);
      existing(label).position = position;
    },
    async setSize(label, size) {
      record(`size ${label} ${size.width}x${size.height}`);
      existing(label).size = size;
    },
    async show(label: string) {
      existing(label).shown = true;
    },
    async close(label: string) {
      record(`close ${label}`);
      existing(label);
      if (!fake.destroysOnClose) return;
      // Like the host, the window goes a moment after the call is answered.
      setTimeout(() => {
        windows.delete(label);
        fake.emit('destroyed', { label });
      });
    },
    async setFocus(label: string) {
      record(`focus ${label}`);
    },
    async onWindowEvent(event, handler) {
      const set = listeners.get(event) ?? new Set();
      listeners.set(event, set);
      const listener = handler as (payload: { label: string }) => void;
      set.add(listener);
      return () => void set.delete(listener);
    },
    availableMonitors: async () => fake.monitors,
    currentMonitor: async () => fake.tillMonitor,
    primaryMonitor: async () => fake.monitors[0] ?? null,
  };
  return { host, fake };
}

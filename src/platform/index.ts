/**
 * The one way the interface reaches the native host: commands, events, windows, monitors,
 * files, HTTP, the opener and the platform name. The setting is decided once, at load; in a
 * plain browser every host operation rejects with Error('NOT_IN_HOST').
 */
import { findBridge, type HostBridge } from './bridge';

export type Setting = 'desktop' | 'browser' | 'mobile';
export type PlatformName = 'linux' | 'macos' | 'android' | 'ios' | 'browser';

export interface Position {
  x: number;
  y: number;
}
export interface Size {
  width: number;
  height: number;
}
export interface Monitor {
  name: string | null;
  position: Position;
  size: Size;
  scaleFactor: number;
}

/** Options of a new web-view window; positions and sizes in logical pixels. */
export interface WindowOptions {
  url: string;
  title?: string;
  x?: number;
  y?: number;
  width?: number;
  height?: number;
  decorations?: boolean;
  resizable?: boolean;
  closable?: boolean;
  minimizable?: boolean;
  focus?: boolean;
  focusable?: boolean;
  skipTaskbar?: boolean;
  visible?: boolean;
  alwaysOnTop?: boolean;
}

export type WindowEventName = 'moved' | 'resized' | 'focus' | 'blur' | 'close-requested' | 'destroyed';

export interface HttpResponse {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
  body: Uint8Array;
}

/** A newer version the release server offers. */
export interface PendingHostUpdate {
  version: string;
  currentVersion: string;
  date: string | null;
  body: string;
}

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished'; data: Record<string, never> };

/** How long a window creation may take before the caller gives up. */
export const WINDOW_CREATION_TIMEOUT_MS = 5000;

const NAMES: readonly PlatformName[] = ['linux', 'macos', 'android', 'ios'];

function nameOf(bridge: HostBridge | undefined): PlatformName {
  const name = bridge?.platform as PlatformName | undefined;
  return name && NAMES.includes(name) ? name : 'browser';
}

function settingOf(name: PlatformName): Setting {
  if (name === 'browser') return 'browser';
  return name === 'android' || name === 'ios' ? 'mobile' : 'desktop';
}

function toBase64(bytes: Uint8Array): string {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}

function fromBase64(text: string): Uint8Array {
  const binary = atob(text);
  const out = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) out[i] = binary.charCodeAt(i);
  return out;
}

function createPlatform(bridge: HostBridge | undefined) {
  const name = nameOf(bridge);
  const host = (): HostBridge => {
    if (!bridge) throw new Error('NOT_IN_HOST');
    return bridge;
  };
  // Rejections carry the command's error string as their message.
  const invoke = async <T = unknown>(command: string, args?: Record<string, unknown>): Promise<T> => {
    try {
      return (await host().invoke(command, args)) as T;
    } catch (error) {
      throw error instanceof Error ? error : new Error(String(error));
    }
  };
  const listen = async <T>(event: string, handler: (payload: T) => void): Promise<() => void> => {
    const id = await host().listen<T>(event, (e) => handler(e.payload));
    return () => {
      void host().unlisten(event, id).catch(() => undefined);
    };
  };
  const window = (command: string, label: string, args: Record<string, unknown> = {}) =>
    invoke(`plugin:window|${command}`, { label, ...args });

  return {
    setting: settingOf(name),
    name,
    windowLabel: bridge?.windowLabel ?? 'main',
    invoke,
    listen,
    emitTo: async (label: string, event: string, payload: unknown): Promise<void> => {
      await host().emitTo(label, event, payload);
    },

    version: () => invoke<string>('plugin:app|version'),
    restart: () => invoke<never>('plugin:process|restart'),

    /** Asks the host's updater for a newer version; null when there is none. */
    checkForUpdate: () => invoke<PendingHostUpdate | null>('plugin:updater|check'),
    /** Downloads, verifies and installs the version the last check offered; restart afterwards. */
    downloadAndInstall: async (version: string, onEvent: (event: DownloadEvent) => void): Promise<void> => {
      const channel = `updater:download:${crypto.randomUUID()}`;
      const stop = await listen<DownloadEvent>(channel, onEvent);
      try {
        await invoke<null>('plugin:updater|download_and_install', { version, channel });
      } finally {
        stop();
      }
    },

    /** Opens a window and resolves once it exists; rejects with its creation error, or after 5 s. */
    createWindow: async (label: string, options: WindowOptions): Promise<void> => {
      const unlistens: (() => void)[] = [];
      try {
        await new Promise<void>((resolve, reject) => {
          const timer = setTimeout(() => reject(new Error('WINDOW_CREATION_TIMEOUT')), WINDOW_CREATION_TIMEOUT_MS);
          const settle = (done: () => void) => () => {
            clearTimeout(timer);
            done();
          };
          Promise.all([
            listen<{ label: string }>('window:created', (p) => {
              if (p.label === label) settle(resolve)();
            }),
            listen<{ label: string; error: string }>('window:error', (p) => {
              if (p.label === label) settle(() => reject(new Error(p.error)))();
            }),
          ])
            .then((stops) => {
              unlistens.push(...stops);
              return invoke('plugin:webview|create_webview_window', { options: { ...options, label } });
            })
            .catch((error: unknown) => settle(() => reject(error))());
        });
      } finally {
        for (const stop of unlistens) stop();
      }
    },
    windowLabels: () => invoke<string[]>('plugin:window|get_all_windows'),
    findWindow: async (label: string): Promise<string | null> =>
      (await invoke<string[]>('plugin:window|get_all_windows')).includes(label) ? label : null,
    isDecorated: (label: string) => window('is_decorated', label) as Promise<boolean>,
    outerPosition: (label: string) => window('outer_position', label) as Promise<Position>,
    innerSize: (label: string) => window('inner_size', label) as Promise<Size>,
    setPosition: (label: string, p: Position) => window('set_position', label, { ...p }) as Promise<void>,
    setSize: (label: string, s: Size) => window('set_size', label, { ...s }) as Promise<void>,
    show: (label: string) => window('show', label) as Promise<void>,
    close: (label: string) => window('close', label) as Promise<void>,
    setFocus: (label: string) => window('set_focus', label) as Promise<void>,
    setZoom: (label: string, value: number) => invoke<void>('plugin:webview|set_webview_zoom', { label, value }),
    /** Events of any window: `handler` gets the window's label and the event's details. */
    onWindowEvent: <T extends { label: string }>(event: WindowEventName, handler: (payload: T) => void) =>
      listen<T>(`window:${event}`, handler),

    availableMonitors: () => invoke<Monitor[]>('plugin:window|available_monitors'),
    currentMonitor: (label: string) => window('current_monitor', label) as Promise<Monitor | null>,
    primaryMonitor: () => invoke<Monitor | null>('plugin:window|primary_monitor'),

    downloadsFolder: () => invoke<string>('plugin:path|resolve_directory', { directory: 'download' }),
    joinPath: (...paths: string[]) => invoke<string>('plugin:path|join', { paths }),
    /** Whether `name` exists in the Downloads folder. */
    fileExists: (name: string) => invoke<boolean>('plugin:fs|exists', { path: name, baseDir: 'download' }),
    /** Writes `name` in the Downloads folder; with createNew it rejects when the file exists. */
    writeFile: (name: string, bytes: Uint8Array, options: { createNew?: boolean } = {}) =>
      invoke<string>('plugin:fs|write_file', {
        path: name,
        baseDir: 'download',
        data: toBase64(bytes),
        createNew: options.createNew ?? false,
      }),

    /** An HTTP exchange through the host (HTTPS, and the local document store). */
    fetch: async (
      url: string,
      init: { method?: string; headers?: Record<string, string>; body?: Uint8Array } = {},
    ): Promise<HttpResponse> => {
      const rid = await invoke<number>('plugin:http|fetch', {
        method: init.method ?? 'GET',
        url,
        headers: Object.entries(init.headers ?? {}),
        body: init.body ? toBase64(init.body) : null,
      });
      const head = await invoke<Omit<HttpResponse, 'body'>>('plugin:http|fetch_send', { rid });
      const body = fromBase64(await invoke<string>('plugin:http|fetch_read_body', { rid }));
      return { ...head, body };
    },

    openUrl: (url: string) => invoke<void>('plugin:opener|open_url', { url }),
    openPath: (path: string) => invoke<void>('plugin:opener|open_path', { path }),
    revealItem: (path: string) => invoke<void>('plugin:opener|reveal_item_in_dir', { path }),
  };
}

export type Platform = ReturnType<typeof createPlatform>;

export const platform: Platform = createPlatform(findBridge());

/** For tests: the module as it would be over another bridge (or none). */
export { createPlatform };

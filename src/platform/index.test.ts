import { afterEach, describe, expect, it, vi } from 'vitest';
import type { HostBridge, HostEvent } from './bridge';
import { createPlatform } from './index';

// A stand-in for the host's injected bridge, answering like the real one.
function fakeBridge(platformName = 'linux', answer: (command: string, args: Record<string, unknown>) => unknown = () => null) {
  const handlers = new Map<number, { event: string; handler: (e: HostEvent<unknown>) => void }>();
  let next = 1;
  const calls: [string, Record<string, unknown>][] = [];
  const bridge: HostBridge = {
    inHost: true,
    platform: platformName,
    windowLabel: 'main',
    invoke: async (command, args = {}) => {
      calls.push([command, args]);
      return answer(command, args);
    },
    listen: async (event, handler) => {
      const id = next++;
      handlers.set(id, { event, handler: handler as (e: HostEvent<unknown>) => void });
      return id;
    },
    unlisten: async (_event, id) => {
      handlers.delete(id);
    },
    emit: async () => undefined,
    emitTo: async () => undefined,
  };
  const deliver = (event: string, payload: unknown) => {
    for (const [id, h] of handlers) if (h.event === event) h.handler({ event, id, payload });
  };
  return { bridge, calls, deliver, handlers };
}

afterEach(() => vi.useRealTimers());

describe('platform', () => {
  it('tells the setting from the bridge', () => {
    expect(createPlatform(undefined)).toMatchObject({ setting: 'browser', name: 'browser', windowLabel: 'main' });
    expect(createPlatform(fakeBridge('linux').bridge)).toMatchObject({ setting: 'desktop', name: 'linux' });
    expect(createPlatform(fakeBridge('macos').bridge).setting).toBe('desktop');
    expect(createPlatform(fakeBridge('ios').bridge).setting).toBe('mobile');
    expect(createPlatform(fakeBridge('plan9').bridge).setting).toBe('browser');
  });

  it('rejects every host operation in a plain browser', async () => {
    const p = createPlatform(undefined);
    await expect(p.invoke('frontend_ready')).rejects.toThrow('NOT_IN_HOST');
    await expect(p.listen('x', () => undefined)).rejects.toThrow('NOT_IN_HOST');
    await expect(p.emitTo('main', 'x', null)).rejects.toThrow('NOT_IN_HOST');
    await expect(p.version()).rejects.toThrow('NOT_IN_HOST');
  });

  it('passes a command error string through as the message', async () => {
    const { bridge } = fakeBridge('linux', () => {
      throw new Error('LAN_NOT_MAIN_WINDOW');
    });
    await expect(createPlatform(bridge).invoke('lan_display_status')).rejects.toThrow('LAN_NOT_MAIN_WINDOW');
  });

  it('writes files into Downloads as Base64 with create-new', async () => {
    const { bridge, calls } = fakeBridge();
    await createPlatform(bridge).writeFile('r.pdf', new Uint8Array([37, 80, 68, 70, 255]), { createNew: true });
    expect(calls[0]).toEqual([
      'plugin:fs|write_file',
      { path: 'r.pdf', baseDir: 'download', data: btoa('%PDF\xff'), createNew: true },
    ]);
  });

  it('reports download progress from its own channel and stops listening', async () => {
    const fake = fakeBridge('linux', (command, args) => {
      if (command === 'plugin:updater|download_and_install') {
        const channel = String(args.channel);
        fake.deliver(channel, { event: 'Started', data: { contentLength: 10 } });
        fake.deliver(channel, { event: 'Progress', data: { chunkLength: 10 } });
        fake.deliver(channel, { event: 'Finished', data: {} });
      }
      return null;
    });
    const events: unknown[] = [];
    await createPlatform(fake.bridge).downloadAndInstall('1.115.0', (event) => events.push(event.event));
    expect(events).toEqual(['Started', 'Progress', 'Finished']);
    expect(fake.calls.at(-1)?.[1]).toMatchObject({ version: '1.115.0' });
    expect(fake.handlers.size).toBe(0);
  });

  it('resolves a window creation on its created event and stops listening', async () => {
    const fake = fakeBridge('linux', (command) => {
      if (command === 'plugin:webview|create_webview_window') {
        queueMicrotask(() => fake.deliver('window:created', { label: 'customer-display' }));
      }
      return null;
    });
    await createPlatform(fake.bridge).createWindow('customer-display', { url: 'customer-display.html', decorations: false });
    expect(fake.calls.at(-1)).toEqual([
      'plugin:webview|create_webview_window',
      { options: { url: 'customer-display.html', decorations: false, label: 'customer-display' } },
    ]);
    expect(fake.handlers.size).toBe(0);
  });

  it('rejects a window creation with its error, or after five seconds', async () => {
    const failing = fakeBridge('linux', (command) => {
      if (command === 'plugin:webview|create_webview_window') {
        queueMicrotask(() => failing.deliver('window:error', { label: 'identify-1', error: 'no display' }));
      }
      return null;
    });
    await expect(createPlatform(failing.bridge).createWindow('identify-1', { url: 'x.html' })).rejects.toThrow('no display');

    vi.useFakeTimers();
    const silent = createPlatform(fakeBridge().bridge).createWindow('identify-2', { url: 'x.html' });
    const outcome = expect(silent).rejects.toThrow('WINDOW_CREATION_TIMEOUT');
    await vi.advanceTimersByTimeAsync(5000);
    await outcome;
  });

  it('fetches through the host in three steps', async () => {
    const { bridge, calls } = fakeBridge('linux', (command) => {
      if (command === 'plugin:http|fetch') return 7;
      if (command === 'plugin:http|fetch_send') return { status: 200, statusText: 'OK', url: 'https://x/', headers: [] };
      return btoa('ok');
    });
    const response = await createPlatform(bridge).fetch('https://x/', { headers: { Accept: 'application/pdf' } });
    expect(response.status).toBe(200);
    expect(new TextDecoder().decode(response.body)).toBe('ok');
    expect(calls.map(([c]) => c)).toEqual(['plugin:http|fetch', 'plugin:http|fetch_send', 'plugin:http|fetch_read_body']);
    expect(calls[0]?.[1]).toMatchObject({ method: 'GET', headers: [['Accept', 'application/pdf']], body: null });
  });
});

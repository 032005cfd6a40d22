import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createSettingStore } from '../../services/setting-store.ts';
import { createDisplayWindowManager, type DisplayHost } from './display-window-manager.ts';
import { createFakeDisplayHost, monitor } from './fake-display-host.ts';
import { sanitiseBounds, sanitiseLocalDisplaySettings, type Bounds, type LocalDisplaySettings } from './local-display-settings.ts';
import { numberMonitors } from './monitors.ts';

const till = monitor('eDP-1', 0, 0, 1920, 1080);
const hdmi = monitor('HDMI-1', 1920, 0, 1280, 1024);
const dp = monitor('DP-2', 3200, 0, 1600, 900);

function setUp(monitors = [till, hdmi], stored: Partial<LocalDisplaySettings> = { enabled: true }, geometry: Bounds | null = null) {
  const { host, fake } = createFakeDisplayHost(monitors);
  const settings = createSettingStore(sanitiseLocalDisplaySettings, () => stored, () => {});
  const geometryStore = createSettingStore(sanitiseBounds, () => geometry, () => {});
  const popups: string[] = [];
  const browser = {
    location: { href: 'http://localhost:1420/#/settings/customer-display' } as Location,
    open: vi.fn((url?: string | URL): Window | null => {
      popups.push(String(url));
      return null;
    }),
  };
  const manager = createDisplayWindowManager({ host, settings, geometry: geometryStore, translate: (key) => `«${key}»`, browser });
  return { host, fake, settings, geometryStore, manager, browser, popups };
}

const display = (fake: ReturnType<typeof createFakeDisplayHost>['fake']) => fake.windows.get('customer-display');

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the monitor check', () => {
  it.each([
    ['the till monitor alone, even with one saved', [till], { monitor: { name: 'HDMI-1', x: 1920, y: 0, width: 1280, height: 1024 } }, { kind: 'single' }, null],
    ['a second monitor', [till, hdmi], {}, { kind: 'shown', screen: 2 }, 'HDMI-1'],
    ['three monitors and none chosen', [till, hdmi, dp], {}, { kind: 'choose' }, null],
    ['three monitors, one chosen', [till, hdmi, dp], { monitor: { name: 'DP-2', x: 3200, y: 0, width: 1600, height: 900 } }, { kind: 'shown', screen: 3 }, 'DP-2'],
    ['the chosen monitor unplugged', [till, hdmi], { monitor: { name: 'DP-2', x: 3200, y: 0, width: 1600, height: 900 } }, { kind: 'missing' }, null],
  ])('%s', async (_, monitors, stored, state, shownOn) => {
    const { fake, manager } = setUp(monitors, { enabled: true, ...stored });
    await manager.checkMonitors();
    expect(manager.state()).toEqual(state);
    const window = display(fake);
    const target = monitors.find((m) => m.name === shownOn);
    if (!target) return expect(window).toBeUndefined();
    expect(window).toMatchObject({ decorated: false, shown: true, position: target.position, size: target.size });
    expect(window!.options).toMatchObject({ url: 'customer-display.html', title: 'Caisse Tarvo', focus: false, focusable: false, skipTaskbar: true, visible: false });
  });

  it('asks a scaled monitor for logical bounds, then sets the physical ones', async () => {
    const retina = monitor('HDMI-1', 1920, 0, 2560, 1440, 2);
    const { fake, manager } = setUp([till, retina]);
    await manager.checkMonitors();
    expect(display(fake)!.options).toMatchObject({ x: 960, y: 0, width: 1280, height: 720 });
    expect(display(fake)).toMatchObject({ position: { x: 1920, y: 0 }, size: { width: 2560, height: 1440 } });
  });

  it('leaves a borderless window on the same monitor alone and moves it when the monitor moves', async () => {
    const { fake, manager } = setUp();
    await manager.checkMonitors();
    fake.calls.length = 0;
    await manager.checkMonitors();
    expect(fake.calls).toEqual([]);
    fake.monitors = [till, monitor('HDMI-1', 1920, 0, 1600, 900)];
    await manager.checkMonitors();
    expect(fake.calls).toEqual(['position customer-display 1920,0', 'size customer-display 1600x900']);
  });

  it('closes the display when its monitor goes and opens it again when it comes back', async () => {
    const { fake, manager } = setUp();
    await manager.checkMonitors();
    fake.monitors = [till];
    await manager.checkMonitors();
    expect(display(fake)).toBeUndefined();
    expect(manager.state()).toEqual({ kind: 'single' });
    fake.monitors = [till, hdmi];
    await manager.checkMonitors();
    expect(display(fake)?.shown).toBe(true);
  });

  it('logs a failed creation, closes the half-made window and tries again next time', async () => {
    const { fake, manager } = setUp();
    fake.createFailure = 'webview failed';
    await manager.checkMonitors();
    expect(console.error).toHaveBeenCalledWith('customer display: monitor check failed', expect.objectContaining({ message: 'webview failed' }));
    expect(fake.calls).toContain('close customer-display');
    expect(manager.state()).toEqual({ kind: 'off' });
    fake.createFailure = null;
    await manager.checkMonitors();
    expect(manager.state()).toEqual({ kind: 'shown', screen: 2 });
  });

  it('tells subscribers only of a state that changed', async () => {
    const { manager } = setUp();
    const told = vi.fn();
    manager.subscribeState(told);
    await manager.checkMonitors();
    await manager.checkMonitors();
    expect(told).toHaveBeenCalledTimes(1);
  });

  it('runs one check at a time, with every ask made meanwhile folded into one more run', async () => {
    const { host, fake, manager } = setUp();
    let release = () => {};
    const listing = vi.spyOn(host, 'availableMonitors').mockImplementationOnce(
      () => new Promise((resolve) => (release = () => resolve(fake.monitors))),
    );
    const first = manager.checkMonitors();
    void manager.checkMonitors();
    void manager.checkMonitors();
    expect(listing).toHaveBeenCalledTimes(1);
    release();
    await first;
    await vi.waitFor(() => expect(listing).toHaveBeenCalledTimes(2));
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(listing).toHaveBeenCalledTimes(2);
  });

  it('drops the queued check when the display was switched off meanwhile, and closes the window', async () => {
    const { host, fake, manager, settings } = setUp();
    let release = () => {};
    const listing = vi.spyOn(host, 'availableMonitors').mockImplementationOnce(
      () => new Promise((resolve) => (release = () => resolve(fake.monitors))),
    );
    const first = manager.checkMonitors();
    void manager.checkMonitors();
    settings.save({ ...settings.get(), enabled: false });
    release();
    await first;
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(listing).toHaveBeenCalledTimes(1);
    expect(display(fake)).toBeUndefined();
    expect(manager.state()).toEqual({ kind: 'off' });
  });

  it('does nothing outside the desktop host', async () => {
    const { host, fake } = createFakeDisplayHost([till, hdmi]);
    const settings = createSettingStore(sanitiseLocalDisplaySettings, () => ({ enabled: true }), () => {});
    const geometry = createSettingStore(sanitiseBounds, () => null, () => {});
    const manager = createDisplayWindowManager({ host: { ...host, setting: 'browser' } as DisplayHost, settings, geometry, translate: String });
    manager.start();
    await manager.checkMonitors();
    expect(fake.calls).toEqual([]);
  });
});

describe('the running hook', () => {
  it('checks at once and every 3 s while enabled, starts over on a change, and closes when switched off', async () => {
    vi.useFakeTimers();
    const { host, fake, manager, settings } = setUp([till, hdmi], { enabled: true });
    const listing = vi.spyOn(host, 'availableMonitors');
    const stop = manager.start();
    await vi.advanceTimersByTimeAsync(10);
    expect(listing).toHaveBeenCalledTimes(1);
    expect(display(fake)?.shown).toBe(true);
    await vi.advanceTimersByTimeAsync(3000);
    expect(listing).toHaveBeenCalledTimes(2);

    settings.save({ ...settings.get(), tablets: true });
    await vi.advanceTimersByTimeAsync(10);
    expect(listing).toHaveBeenCalledTimes(2);
    settings.save({ ...settings.get(), monitor: { name: 'HDMI-1', x: 1920, y: 0, width: 1280, height: 1024 } });
    await vi.advanceTimersByTimeAsync(10);
    expect(listing).toHaveBeenCalledTimes(3);

    settings.save({ ...settings.get(), enabled: false });
    await vi.advanceTimersByTimeAsync(10);
    expect(manager.state()).toEqual({ kind: 'off' });
    expect(display(fake)).toBeUndefined();
    await vi.advanceTimersByTimeAsync(9000);
    expect(listing).toHaveBeenCalledTimes(3);
    stop();
  });
});

describe('the windowed display', () => {
  it('replaces the borderless window by a decorated one, 1024 by 768 centred on the other monitor', async () => {
    const { fake, manager, settings, geometryStore } = setUp();
    await manager.checkMonitors();
    settings.save({ ...settings.get(), placement: 'window' });
    await manager.checkMonitors();
    expect(manager.state()).toEqual({ kind: 'windowed' });
    const window = display(fake)!;
    expect(window).toMatchObject({ decorated: true, shown: true, position: { x: 2048, y: 128 }, size: { width: 1024, height: 768 } });
    expect(window.options).toMatchObject({
      title: '«displaySettings.window_title»',
      closable: false,
      minimizable: false,
      resizable: true,
      focus: false,
      focusable: false,
      skipTaskbar: true,
    });
    expect(geometryStore.get()).toEqual({ x: 2048, y: 128, width: 1024, height: 768 });
  });

  it('keeps its moves and sizes, hands the focus back to the till, and reopens where it was left', async () => {
    const { fake, manager, geometryStore } = setUp([till, hdmi], { enabled: true, placement: 'window' }, { x: 100, y: 100, width: 800, height: 600 });
    await manager.checkMonitors();
    expect(display(fake)).toMatchObject({ position: { x: 100, y: 100 }, size: { width: 800, height: 600 } });
    fake.emit('moved', { label: 'customer-display', x: 2000, y: 50 });
    fake.emit('resized', { label: 'customer-display', width: 0, height: 0 });
    fake.emit('resized', { label: 'customer-display', width: 1000, height: 700 });
    fake.emit('moved', { label: 'main', x: 5, y: 5 });
    expect(geometryStore.get()).toEqual({ x: 2000, y: 50, width: 1000, height: 700 });
    fake.emit('focus', { label: 'customer-display' });
    fake.emit('focus', { label: 'main' });
    await Promise.resolve();
    expect(fake.calls.filter((call) => call.startsWith('focus'))).toEqual(['focus main']);

    await manager.close();
    expect(fake.listenerCount('moved')).toBe(0);
    await manager.checkMonitors();
    expect(display(fake)).toMatchObject({ position: { x: 2000, y: 50 }, size: { width: 1000, height: 700 } });
  });

  it('attaches its listeners to a decorated window it finds open', async () => {
    const { fake, host, manager, geometryStore } = setUp([till, hdmi], { enabled: true, placement: 'window' });
    await host.createWindow('customer-display', { url: 'customer-display.html', decorations: true });
    await host.setPosition('customer-display', { x: 300, y: 200 });
    await host.setSize('customer-display', { width: 640, height: 480 });
    await manager.checkMonitors();
    expect(fake.calls.filter((call) => call.startsWith('create'))).toHaveLength(1);
    fake.emit('moved', { label: 'customer-display', x: 310, y: 220 });
    expect(geometryStore.get()).toEqual({ x: 310, y: 220, width: 640, height: 480 });
  });

  it('reports a till without any monitor', async () => {
    const { manager } = setUp([], { enabled: true, placement: 'window' });
    await manager.checkMonitors();
    expect(console.error).toHaveBeenCalledWith('customer display: monitor check failed', expect.objectContaining({ message: 'no monitor to open the display window on' }));
  });
});

describe('closing', () => {
  it('waits at most 2 s for a window that never reports itself destroyed', async () => {
    vi.useFakeTimers();
    const { fake, manager } = setUp();
    await manager.checkMonitors();
    fake.destroysOnClose = false;
    let closed = false;
    void manager.close().then(() => (closed = true));
    await vi.advanceTimersByTimeAsync(1900);
    expect(closed).toBe(false);
    await vi.advanceTimersByTimeAsync(200);
    expect(closed).toBe(true);
    expect(fake.listenerCount('destroyed')).toBe(0);
  });
});

describe('identifying monitors', () => {
  it('puts a numbered window on each monitor for 4 s and ignores presses meanwhile', async () => {
    vi.useFakeTimers();
    const { fake, manager } = setUp([hdmi, till]);
    const listed = numberMonitors(fake.monitors);
    await manager.identify(listed, (m) => (m.name === 'eDP-1' ? 'Cette caisse' : (m.name ?? '')));
    expect([...fake.windows.keys()]).toEqual(['identify-1', 'identify-2']);
    const first = fake.windows.get('identify-1')!;
    expect(first.options).toMatchObject({ url: 'customer-display.html?identify=1&label=Cette+caisse', decorations: false, alwaysOnTop: true, focusable: false });
    expect(first).toMatchObject({ position: { x: 0, y: 0 }, shown: true });
    expect(fake.windows.get('identify-2')).toMatchObject({ position: { x: 1920, y: 0 } });

    await vi.advanceTimersByTimeAsync(2000);
    await manager.identify(listed, () => '');
    expect(fake.calls.filter((call) => call.startsWith('create'))).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(2100);
    expect(fake.windows.size).toBe(0);
    await manager.identify(listed, () => '');
    expect(fake.windows.size).toBe(2);
  });

  it('replaces an identify window left open', async () => {
    const { fake, host, manager } = setUp();
    await host.createWindow('identify-2', { url: 'customer-display.html', decorations: false });
    await manager.identify(numberMonitors(fake.monitors), () => '');
    expect(fake.calls).toEqual(expect.arrayContaining(['close identify-2']));
    expect(fake.windows.get('identify-2')).toMatchObject({ shown: true, position: { x: 1920, y: 0 } });
  });

  it('passes on the first failure', async () => {
    const { fake, manager } = setUp();
    fake.createFailure = 'no web process';
    await expect(manager.identify(numberMonitors(fake.monitors), () => '')).rejects.toThrow('no web process');
  });
});

describe('the browser pop-up', () => {
  it('opens the display page beside the current page, and tells when it was blocked', () => {
    const { manager, browser, popups } = setUp();
    expect(manager.openInBrowser()).toBe(false);
    expect(popups).toEqual(['http://localhost:1420/customer-display.html']);
    expect(browser.open).toHaveBeenCalledWith(expect.any(String), 'tarvo-customer-display', 'popup');
    browser.open.mockReturnValueOnce({} as Window);
    expect(manager.openInBrowser()).toBe(true);
  });
});

/**
 * The customer display on a monitor of this till: a borderless window over the customer's whole
 * monitor, or an ordinary window the user places, checked again every 3 s so that a monitor
 * plugged in or out is followed. The display window never takes the keyboard from the till.
 */
import type { Platform, WindowOptions } from '../../platform';
import { DISPLAY_WINDOW_LABEL } from '../protocol/host-event-link.ts';
import type { Bounds, DisplayGeometryStore, LocalDisplaySettings, LocalDisplaySettingsStore } from './local-display-settings.ts';
import {
  boundsOf,
  chooseCustomerMonitor,
  findListed,
  isGenericMonitorName,
  logicalBounds,
  numberMonitors,
  placeDisplayWindow,
  sameBounds,
  type DisplayMonitor,
} from './monitors.ts';

export const DISPLAY_PAGE = 'customer-display.html';
export const BROWSER_POPUP_NAME = 'tarvo-customer-display';
export const CHECK_INTERVAL_MS = 3000;
export const CLOSE_WAIT_MS = 2000;
export const IDENTIFY_MS = 4000;
const FULLSCREEN_TITLE = 'Caisse Tarvo';

export type DisplayState =
  | { kind: 'off' }
  | { kind: 'windowed' }
  | { kind: 'shown'; screen: number }
  | { kind: 'single' }
  | { kind: 'missing' }
  | { kind: 'choose' };

/** What the manager needs of the host. */
export type DisplayHost = Pick<
  Platform,
  | 'setting'
  | 'windowLabel'
  | 'createWindow'
  | 'findWindow'
  | 'isDecorated'
  | 'outerPosition'
  | 'innerSize'
  | 'setPosition'
  | 'setSize'
  | 'show'
  | 'close'
  | 'setFocus'
  | 'onWindowEvent'
  | 'availableMonitors'
  | 'currentMonitor'
  | 'primaryMonitor'
>;

export interface DisplayWindowManagerDeps {
  host: DisplayHost;
  settings: LocalDisplaySettingsStore;
  geometry: DisplayGeometryStore;
  translate: (key: string) => string;
  /** The browser's window, for the pop-up outside the host. */
  browser?: Pick<Window, 'open' | 'location'>;
}

const BORDERLESS: Omit<WindowOptions, 'url'> = {
  title: FULLSCREEN_TITLE,
  decorations: false,
  resizable: false,
  focus: false,
  focusable: false,
  skipTaskbar: true,
  visible: false,
};

export function createDisplayWindowManager({ host, settings, geometry, translate, browser = window }: DisplayWindowManagerDeps) {
  const native = host.setting === 'desktop';
  let state: DisplayState = { kind: 'off' };
  const stateListeners = new Set<() => void>();
  /** The bounds the borderless window was last put on. */
  let placedOn: Bounds | null = null;
  let detachListeners: (() => void) | null = null;
  let checking: Promise<void> | null = null;
  let checkQueued = false;
  let identifying = false;

  const publish = (next: DisplayState) => {
    if (JSON.stringify(next) === JSON.stringify(state)) return;
    state = next;
    for (const listener of [...stateListeners]) listener();
  };

  const listMonitors = async () => numberMonitors(await host.availableMonitors());

  /** The monitor of the till window, else the primary one; null when the host tells neither. */
  const tillMonitor = async (): Promise<Bounds | null> => {
    const monitor = (await host.currentMonitor(host.windowLabel).catch(() => null)) ?? (await host.primaryMonitor());
    return monitor ? { ...monitor.position, ...monitor.size } : null;
  };

  /** Closes a window and waits (2 s at most) until the host has destroyed it. */
  const closeAndWait = async (label: string) => {
    let gone = () => {};
    const destroyedOrLate = new Promise<void>((resolve) => (gone = resolve));
    const stop = await host.onWindowEvent('destroyed', (event) => {
      if (event.label === label) gone();
    });
    const late = setTimeout(gone, CLOSE_WAIT_MS);
    try {
      await host.close(label);
      await destroyedOrLate;
    } finally {
      clearTimeout(late);
      stop();
    }
  };

  /** Creates a hidden window, puts it on its physical bounds and shows it; a half-made one is closed. */
  const openWindow = async (label: string, options: WindowOptions, bounds: Bounds) => {
    try {
      await host.createWindow(label, options);
      await host.setPosition(label, { x: bounds.x, y: bounds.y });
      await host.setSize(label, { width: bounds.width, height: bounds.height });
      await host.show(label);
    } catch (error) {
      await host.close(label).catch(() => undefined);
      throw error;
    }
  };

  const borderlessOn = (monitor: DisplayMonitor, url: string): WindowOptions => ({
    ...BORDERLESS,
    url,
    ...logicalBounds(monitor, monitor.scaleFactor),
  });

  async function showFullscreen(monitor: DisplayMonitor): Promise<void> {
    if (await host.findWindow(DISPLAY_WINDOW_LABEL)) {
      if (!(await host.isDecorated(DISPLAY_WINDOW_LABEL))) {
        if (placedOn && sameBounds(placedOn, monitor)) return;
        await host.setPosition(DISPLAY_WINDOW_LABEL, { x: monitor.x, y: monitor.y });
        await host.setSize(DISPLAY_WINDOW_LABEL, { width: monitor.width, height: monitor.height });
        placedOn = boundsOf(monitor);
        return;
      }
      await closeDisplay();
    }
    await openWindow(DISPLAY_WINDOW_LABEL, borderlessOn(monitor, DISPLAY_PAGE), monitor);
    placedOn = boundsOf(monitor);
  }

  /** Keeps the windowed display's bounds and hands the keyboard back to the till whenever it is clicked. */
  async function attachListeners(start: Bounds): Promise<void> {
    let bounds = boundsOf(start);
    const mine = <T extends { label: string }>(handler: (event: T) => void) => (event: T) => {
      if (event.label === DISPLAY_WINDOW_LABEL) handler(event);
    };
    const stops = await Promise.all([
      host.onWindowEvent<{ label: string; x: number; y: number }>(
        'moved',
        mine((event) => {
          bounds = { ...bounds, x: event.x, y: event.y };
          geometry.save(bounds);
        }),
      ),
      host.onWindowEvent<{ label: string; width: number; height: number }>(
        'resized',
        mine((event) => {
          if (!(event.width > 0 && event.height > 0)) return;
          bounds = { ...bounds, width: event.width, height: event.height };
          geometry.save(bounds);
        }),
      ),
      host.onWindowEvent(
        'focus',
        mine(() => {
          host.setFocus(host.windowLabel).catch((error: unknown) => console.error('customer display: till refocus failed', error));
        }),
      ),
    ]);
    detachListeners?.();
    detachListeners = () => stops.forEach((stop) => stop());
  }

  async function showWindowed(title: string): Promise<void> {
    if (await host.findWindow(DISPLAY_WINDOW_LABEL)) {
      if (await host.isDecorated(DISPLAY_WINDOW_LABEL)) {
        if (!detachListeners) {
          const [position, size] = await Promise.all([host.outerPosition(DISPLAY_WINDOW_LABEL), host.innerSize(DISPLAY_WINDOW_LABEL)]);
          await attachListeners({ ...position, ...size });
        }
        return;
      }
      await closeAndWait(DISPLAY_WINDOW_LABEL);
    }
    placedOn = null;
    const monitors = await listMonitors();
    const { bounds, scaleFactor } = placeDisplayWindow(geometry.get(), monitors, findListed(monitors, await tillMonitor()));
    const options: WindowOptions = {
      url: DISPLAY_PAGE,
      title,
      decorations: true,
      resizable: true,
      closable: false,
      minimizable: false,
      focus: false,
      focusable: false,
      skipTaskbar: true,
      visible: false,
      ...logicalBounds(bounds, scaleFactor),
    };
    await openWindow(DISPLAY_WINDOW_LABEL, options, bounds);
    geometry.save(bounds);
    await attachListeners(bounds);
  }

  async function closeDisplay(): Promise<void> {
    placedOn = null;
    detachListeners?.();
    detachListeners = null;
    if (await host.findWindow(DISPLAY_WINDOW_LABEL)) await closeAndWait(DISPLAY_WINDOW_LABEL);
  }

  const settledState = (s: LocalDisplaySettings, monitorCount: number): DisplayState => {
    if (monitorCount < 2) return { kind: 'single' };
    return s.monitor ? { kind: 'missing' } : { kind: 'choose' };
  };

  async function runCheck(): Promise<void> {
    const s = settings.get();
    let next: DisplayState;
    if (s.placement === 'window') {
      await showWindowed(translate('displaySettings.window_title'));
      next = { kind: 'windowed' };
    } else {
      const monitors = await listMonitors();
      const customer = chooseCustomerMonitor(s.monitor, monitors, await tillMonitor());
      if (customer) {
        await showFullscreen(customer);
        next = { kind: 'shown', screen: customer.number };
      } else {
        await closeDisplay();
        next = settledState(s, monitors.length);
      }
    }
    if (settings.get().enabled) publish(next);
    else await closeDisplay();
  }

  /** One check at a time; asks made meanwhile run once more right after it, while still enabled. */
  function checkMonitors(): Promise<void> {
    if (!native) return Promise.resolve();
    if (checking) {
      checkQueued = true;
      return checking;
    }
    checking = runCheck()
      .catch((error: unknown) => console.error('customer display: monitor check failed', error))
      .finally(() => {
        checking = null;
        if (checkQueued) {
          checkQueued = false;
          if (settings.get().enabled) void checkMonitors();
        }
      });
    return checking;
  }

  /**
   * Runs while the application runs: a check at once and every 3 s while the display is on,
   * started over when it is switched, or its monitor or placement changes. Returns the stop.
   */
  function start(): () => void {
    if (!native) return () => {};
    let timer: ReturnType<typeof setInterval> | undefined;
    let watched = '';
    const follow = () => {
      const { enabled, monitor, placement } = settings.get();
      const key = JSON.stringify({ enabled, monitor, placement });
      if (key === watched) return;
      watched = key;
      clearInterval(timer);
      if (enabled) {
        void checkMonitors();
        timer = setInterval(() => void checkMonitors(), CHECK_INTERVAL_MS);
        return;
      }
      publish({ kind: 'off' });
      closeDisplay().catch((error: unknown) => console.error('customer display: close failed', error));
    };
    follow();
    const unsubscribe = settings.subscribe(follow);
    return () => {
      unsubscribe();
      clearInterval(timer);
    };
  }

  /** A big number on every monitor for 4 s; presses meanwhile do nothing. The first failure is passed on. */
  async function identify(monitors: readonly DisplayMonitor[], captionOf: (monitor: DisplayMonitor) => string): Promise<void> {
    if (identifying) return;
    identifying = true;
    const labels = monitors.map((m) => `identify-${m.number}`);
    setTimeout(() => {
      Promise.allSettled(labels.map((label) => host.close(label))).finally(() => (identifying = false));
    }, IDENTIFY_MS);
    const outcomes = await Promise.allSettled(
      monitors.map(async (monitor, index) => {
        const label = labels[index]!;
        if (await host.findWindow(label)) await closeAndWait(label);
        const query = new URLSearchParams({ identify: String(monitor.number), label: captionOf(monitor) });
        await openWindow(label, { ...borderlessOn(monitor, `${DISPLAY_PAGE}?${query}`), alwaysOnTop: true }, monitor);
      }),
    );
    const failed = outcomes.find((outcome): outcome is PromiseRejectedResult => outcome.status === 'rejected');
    if (failed) throw failed.reason;
  }

  /** Outside the host: the display page in a pop-up; false when the browser blocked it. */
  function openInBrowser(): boolean {
    const address = new URL(DISPLAY_PAGE, browser.location.href).href;
    return browser.open(address, BROWSER_POPUP_NAME, 'popup') !== null;
  }

  return {
    native,
    state: () => state,
    subscribeState(listener: () => void): () => void {
      stateListeners.add(listener);
      return () => stateListeners.delete(listener);
    },
    listMonitors,
    tillMonitor,
    checkMonitors,
    start,
    showFullscreen,
    showWindowed,
    close: closeDisplay,
    identify,
    openInBrowser,
  };
}

export type DisplayWindowManager = ReturnType<typeof createDisplayWindowManager>;

/** A monitor's caption: its own name, or "this till" for the till's monitor; generic names show nothing. */
export function monitorCaption(monitor: DisplayMonitor, till: Bounds | null, translate: (key: string) => string): string {
  if (till && sameBounds(monitor, till)) return translate('displaySettings.this_till');
  return isGenericMonitorName(monitor.name) ? '' : monitor.name!;
}

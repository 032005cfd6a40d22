/**
 * The computer's monitors as the display settings show them, and where the customer display
 * goes among them. Everything here is in physical pixels.
 */
import type { Monitor } from '../../platform';
import type { Bounds, SavedMonitor } from './local-display-settings.ts';

export interface DisplayMonitor extends Bounds {
  name: string | null;
  scaleFactor: number;
  /** 1 for the leftmost (then topmost) monitor, and so on. */
  number: number;
}

/** The host's monitors left to right, then top to bottom, numbered from 1. */
export function numberMonitors(monitors: readonly Monitor[]): DisplayMonitor[] {
  return monitors
    .map((m) => ({ name: m.name, x: m.position.x, y: m.position.y, width: m.size.width, height: m.size.height, scaleFactor: m.scaleFactor }))
    .sort((a, b) => a.x - b.x || a.y - b.y)
    .map((m, index) => ({ ...m, number: index + 1 }));
}

export const sameBounds = (a: Bounds, b: Bounds) => a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;

export const boundsOf = ({ x, y, width, height }: Bounds): Bounds => ({ x, y, width, height });

/** Names like `\\.\DISPLAY2` only tell the port order, which changes: they identify nothing. */
export const isGenericMonitorName = (name: string | null) => name === null || /^\\\\\.\\DISPLAY\d+$/i.test(name);

/** The listed monitor with the same bounds as `monitor`; the till's is only known by its bounds. */
export const findListed = (monitors: readonly DisplayMonitor[], monitor: Bounds | null) =>
  monitor ? (monitors.find((m) => sameBounds(m, monitor)) ?? null) : null;

/** The customer's monitor: never the till's, and only when the choice is not in doubt. */
export function chooseCustomerMonitor(
  saved: SavedMonitor | null,
  monitors: readonly DisplayMonitor[],
  till: Bounds | null,
): DisplayMonitor | null {
  if (monitors.length < 2) return null;
  const candidates = till ? monitors.filter((m) => !sameBounds(m, till)) : [...monitors];
  if (!saved) return candidates.length === 1 ? candidates[0]! : null;
  const sameSpot = candidates.filter((m) => sameBounds(m, saved));
  const exact = sameSpot.find((m) => m.name === saved.name);
  if (exact ?? sameSpot[0]) return exact ?? sameSpot[0]!;
  if (isGenericMonitorName(saved.name)) return null;
  const named = candidates.filter((m) => m.name === saved.name);
  return named.length === 1 ? named[0]! : null;
}

export const DEFAULT_WINDOW_SIZE = { width: 1024, height: 768 } as const;
/** Where a saved window is looked for: just under its title bar, in the middle. */
const TEST_POINT_DROP = 10;

export interface WindowPlacement {
  bounds: Bounds;
  scaleFactor: number;
}

const contains = (m: Bounds, x: number, y: number) => x >= m.x && x < m.x + m.width && y >= m.y && y < m.y + m.height;

function centredOn(monitor: DisplayMonitor, width: number, height: number): WindowPlacement {
  return {
    bounds: {
      x: monitor.x + Math.round((monitor.width - width) / 2),
      y: monitor.y + Math.round((monitor.height - height) / 2),
      width,
      height,
    },
    scaleFactor: monitor.scaleFactor,
  };
}

/**
 * Where the windowed display opens: where it was left when that spot is still on a monitor;
 * else its old size centred on the till's monitor; the first time, 1024 by 768 centred on a
 * monitor other than the till's.
 */
export function placeDisplayWindow(saved: Bounds | null, monitors: readonly DisplayMonitor[], till: DisplayMonitor | null): WindowPlacement {
  const first = monitors[0];
  if (!first) throw new Error('no monitor to open the display window on');
  if (saved) {
    const home = monitors.find((m) => contains(m, saved.x + Math.floor(saved.width / 2), saved.y + TEST_POINT_DROP));
    if (home) return { bounds: boundsOf(saved), scaleFactor: home.scaleFactor };
    const target = till ?? first;
    return centredOn(target, Math.min(saved.width, target.width), Math.min(saved.height, target.height));
  }
  const target = monitors.find((m) => m !== till) ?? first;
  return centredOn(target, DEFAULT_WINDOW_SIZE.width * target.scaleFactor, DEFAULT_WINDOW_SIZE.height * target.scaleFactor);
}

/** Physical bounds as the logical ones a new window is asked for. */
export const logicalBounds = ({ x, y, width, height }: Bounds, scaleFactor: number): Bounds => ({
  x: Math.round(x / scaleFactor),
  y: Math.round(y / scaleFactor),
  width: Math.round(width / scaleFactor),
  height: Math.round(height / scaleFactor),
});

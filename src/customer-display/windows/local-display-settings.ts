/**
 * Whether and where this till shows the customer display on a monitor of its own, kept under
 * `caisse.customer-display`, and the last bounds of the windowed display under
 * `caisse.customer-display.window`. Both are sanitised field by field on every read and save.
 */
import { useSyncExternalStore } from 'react';
import { createSettingStore, type SettingStore } from '../../services/setting-store.ts';
import { readStoredJson, writeStored } from '../../services/web-storage.ts';

/** A rectangle in physical pixels. */
export interface Bounds {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The monitor the user picked; `null` name when the host gave none. */
export interface SavedMonitor extends Bounds {
  name: string | null;
}

export type DisplayPlacement = 'fullscreen' | 'window';

export interface LocalDisplaySettings {
  enabled: boolean;
  /** null: the display picks the customer's monitor by itself. */
  monitor: SavedMonitor | null;
  placement: DisplayPlacement;
  /** Also shown on the shop's display tablets. */
  tablets: boolean;
}

export const LOCAL_DISPLAY_SETTINGS_KEY = 'caisse.customer-display';
export const DISPLAY_WINDOW_GEOMETRY_KEY = 'caisse.customer-display.window';

export const DEFAULT_LOCAL_DISPLAY_SETTINGS: LocalDisplaySettings = {
  enabled: false,
  monitor: null,
  placement: 'fullscreen',
  tablets: false,
};

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const isPositiveInteger = (value: unknown): value is number => Number.isInteger(value) && (value as number) > 0;

/** Integer position and a size above zero, or null. */
export function sanitiseBounds(value: unknown): Bounds | null {
  if (!isRecord(value)) return null;
  const { x, y, width, height } = value;
  if (!Number.isInteger(x) || !Number.isInteger(y) || !isPositiveInteger(width) || !isPositiveInteger(height)) return null;
  return { x: x as number, y: y as number, width, height };
}

function sanitiseMonitor(value: unknown): SavedMonitor | null {
  const bounds = sanitiseBounds(value);
  if (!bounds) return null;
  const name = (value as Record<string, unknown>).name;
  return { name: typeof name === 'string' ? name : null, ...bounds };
}

export function sanitiseLocalDisplaySettings(value: unknown): LocalDisplaySettings {
  const raw = isRecord(value) ? value : {};
  return {
    enabled: raw.enabled === true,
    monitor: sanitiseMonitor(raw.monitor),
    placement: raw.placement === 'window' ? 'window' : 'fullscreen',
    tablets: raw.tablets === true,
  };
}

export type LocalDisplaySettingsStore = SettingStore<LocalDisplaySettings>;
/** The windowed display's last bounds; null when none were kept. */
export type DisplayGeometryStore = SettingStore<Bounds | null>;

const storedJson = (key: string) => [() => readStoredJson('local', key), (json: string) => void writeStored('local', key, json)] as const;

export const localDisplaySettings: LocalDisplaySettingsStore = createSettingStore(
  sanitiseLocalDisplaySettings,
  ...storedJson(LOCAL_DISPLAY_SETTINGS_KEY),
);

export const displayWindowGeometry: DisplayGeometryStore = createSettingStore(sanitiseBounds, ...storedJson(DISPLAY_WINDOW_GEOMETRY_KEY));

export function useLocalDisplaySettings(store: LocalDisplaySettingsStore = localDisplaySettings): LocalDisplaySettings {
  return useSyncExternalStore(store.subscribe, store.get);
}

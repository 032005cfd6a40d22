/**
 * This till's printer settings, kept in local storage under `caisse.printer`. Read once at
 * start, held in memory, sanitised field by field on every read and save.
 */
import { useSyncExternalStore } from 'react';
import { createSettingStore } from '../services/setting-store.ts';
import { readStoredJson, writeStored } from '../services/web-storage.ts';

export type PrinterLink = 'none' | 'network' | 'system';
export const PRINTER_COLUMNS = [48, 42, 32] as const;
export type PrinterColumns = (typeof PRINTER_COLUMNS)[number];

export interface PrinterSettings {
  link: PrinterLink;
  /** As typed; trimmed only when a job is sent. */
  host: string;
  port: number;
  /** As typed; trimmed only when a job is sent. */
  queue: string;
  columns: PrinterColumns;
  cut: boolean;
  codeTable: number;
}

export const PRINTER_SETTINGS_KEY = 'caisse.printer';

export const DEFAULT_PRINTER_SETTINGS: PrinterSettings = {
  link: 'none',
  host: '',
  port: 9100,
  queue: '',
  columns: 48,
  cut: true,
  codeTable: 19,
};

const LINKS: readonly PrinterLink[] = ['none', 'network', 'system'];
const integerIn = (value: unknown, low: number, high: number): value is number =>
  Number.isInteger(value) && (value as number) >= low && (value as number) <= high;

/** Any stored value as a whole record: every field that breaks its rule takes its default. */
export function sanitisePrinterSettings(value: unknown): PrinterSettings {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return { ...DEFAULT_PRINTER_SETTINGS };
  const raw = value as Record<string, unknown>;
  const d = DEFAULT_PRINTER_SETTINGS;
  return {
    link: LINKS.includes(raw.link as PrinterLink) ? (raw.link as PrinterLink) : d.link,
    host: typeof raw.host === 'string' ? raw.host : d.host,
    port: integerIn(raw.port, 1, 65535) ? raw.port : d.port,
    queue: typeof raw.queue === 'string' ? raw.queue : d.queue,
    columns: PRINTER_COLUMNS.includes(raw.columns as PrinterColumns) ? (raw.columns as PrinterColumns) : d.columns,
    cut: typeof raw.cut === 'boolean' ? raw.cut : d.cut,
    codeTable: integerIn(raw.codeTable, 0, 255) ? raw.codeTable : d.codeTable,
  };
}

/** The store over a storage area; the interface holds one (`printerSettings`), tests make their own. */
export const createPrinterSettingsStore = (read: () => unknown, write: (json: string) => void) =>
  createSettingStore(sanitisePrinterSettings, read, write);

export type PrinterSettingsStore = ReturnType<typeof createPrinterSettingsStore>;

export const printerSettings: PrinterSettingsStore = createPrinterSettingsStore(
  () => readStoredJson('local', PRINTER_SETTINGS_KEY),
  (json) => void writeStored('local', PRINTER_SETTINGS_KEY, json),
);

/** The stored settings as one reactive value with its setter. */
export function usePrinterSettings(store: PrinterSettingsStore = printerSettings): [PrinterSettings, (next: PrinterSettings) => PrinterSettings] {
  const value = useSyncExternalStore(store.subscribe, store.get);
  return [value, store.save];
}

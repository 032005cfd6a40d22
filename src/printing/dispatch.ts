/**
 * Whether this till can print straight to its printer, and the dispatch of encoded bytes to
 * the native `print_raw` command, with its failures turned into the codes screens act on.
 */
import { codePageProbePage, encodeEscPos, type PrintRow } from '@tarvo/caisse-core';
import { platform, type Platform } from '../platform';
import type { PrinterSettings } from './printer-settings.ts';

export const PRINTER_ERROR_CODES = [
  'PRINTER_UNREACHABLE',
  'PRINTER_ADDRESS_INVALID',
  'PRINTER_WRITE_FAILED',
  'PRINTER_QUEUE_INVALID',
  'PRINTER_QUEUE_UNAVAILABLE',
  'PRINTER_SYSTEM_UNSUPPORTED',
  'PRINTER_NOT_CONFIGURED',
  'PRINTER_NOT_AVAILABLE',
] as const;
export type PrinterErrorCode = (typeof PRINTER_ERROR_CODES)[number];

export class PrinterError extends Error {
  constructor(readonly code: PrinterErrorCode) {
    super(code);
    this.name = 'PrinterError';
  }
}

/** What the user is told: each flow has its own text per kind. */
export type PrintProblemKind = 'unreachable' | 'interrupted' | 'misconfigured';

export function printProblemKind(code: PrinterErrorCode): PrintProblemKind {
  if (code === 'PRINTER_UNREACHABLE' || code === 'PRINTER_QUEUE_UNAVAILABLE') return 'unreachable';
  if (code === 'PRINTER_WRITE_FAILED') return 'interrupted';
  return 'misconfigured';
}

/** A native answer as a code: anything unknown (an argument error, say) counts as a failed write. */
export function printerErrorFromNative(message: string): PrinterError {
  const known = (PRINTER_ERROR_CODES as readonly string[]).includes(message);
  return new PrinterError(known ? (message as PrinterErrorCode) : 'PRINTER_WRITE_FAILED');
}

/** What dispatch needs of the host. */
export type PrintHost = Pick<Platform, 'setting' | 'name' | 'invoke'>;

export type PrintTarget = { kind: 'network'; host: string; port: number } | { kind: 'system'; queue: string };

/** The Linux host reads CUPS queues as macOS does. */
export const systemPrintingAvailable = (host: PrintHost = platform): boolean =>
  host.setting === 'desktop' && (host.name === 'macos' || host.name === 'linux');

export function canPrintDirectly(settings: PrinterSettings, host: PrintHost = platform): boolean {
  if (host.setting !== 'desktop') return false;
  if (settings.link === 'network') return settings.host.trim() !== '';
  if (settings.link === 'system') return systemPrintingAvailable(host) && settings.queue.trim() !== '';
  return false;
}

/** The queue names of this computer; empty when there are none to be had. */
export async function listSystemPrinters(host: PrintHost = platform): Promise<string[]> {
  if (!systemPrintingAvailable(host)) return [];
  try {
    const names = await host.invoke<unknown>('list_system_printers');
    return Array.isArray(names) ? names.filter((name): name is string => typeof name === 'string') : [];
  } catch {
    return [];
  }
}

function targetOf(settings: PrinterSettings): PrintTarget {
  return settings.link === 'network'
    ? { kind: 'network', host: settings.host.trim(), port: settings.port }
    : { kind: 'system', queue: settings.queue.trim() };
}

export async function sendBytes(bytes: Uint8Array, settings: PrinterSettings, host: PrintHost = platform): Promise<void> {
  if (host.setting !== 'desktop') throw new PrinterError('PRINTER_NOT_AVAILABLE');
  if (!canPrintDirectly(settings, host)) throw new PrinterError('PRINTER_NOT_CONFIGURED');
  try {
    await host.invoke('print_raw', { target: targetOf(settings), bytes: Array.from(bytes) });
  } catch (error) {
    throw printerErrorFromNative(error instanceof Error ? error.message : String(error));
  }
}

export function printRows(rows: readonly PrintRow[], settings: PrinterSettings, host: PrintHost = platform): Promise<void> {
  const bytes = encodeEscPos(rows, { columns: settings.columns, codeTable: settings.codeTable, cut: settings.cut });
  return sendBytes(bytes, settings, host);
}

export function printProbePage(settings: PrinterSettings, host: PrintHost = platform): Promise<void> {
  return sendBytes(codePageProbePage(settings.cut), settings, host);
}

/** The kind of any print failure: a printer code's own, anything else an interruption. */
export const problemKindOf = (error: unknown): PrintProblemKind =>
  error instanceof PrinterError ? printProblemKind(error.code) : 'interrupted';

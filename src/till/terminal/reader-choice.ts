import type { CardReader } from './card-payments.api.ts';

export type ReaderChoice =
  | { readonly kind: 'none' }
  | { readonly kind: 'auto'; readonly readerId: string }
  | { readonly kind: 'choose'; readonly readers: readonly CardReader[]; readonly preselectedId: string | null };

const free = (reader: CardReader) => !reader.busy;
const freeOnline = (reader: CardReader) => free(reader) && reader.status === 'online';

/** A busy reader cannot take a payment, so it cannot be chosen. */
export const choosable = free;

/**
 * Which reader a payment goes to: this till's default when it is free and online, else the only
 * reader when there is no default and it is free; otherwise (or once the service asked for a choice)
 * the cashier picks, a single free online reader being preselected.
 */
export function chooseReader(readers: readonly CardReader[], mustChoose: boolean): ReaderChoice {
  const compatible = readers.filter((reader) => reader.compatible);
  if (compatible.length === 0) return { kind: 'none' };
  if (!mustChoose) {
    const preferred = compatible.find((reader) => reader.is_this_till_default);
    if (preferred && freeOnline(preferred)) return { kind: 'auto', readerId: preferred.id };
    if (!preferred && compatible.length === 1 && free(compatible[0]!)) return { kind: 'auto', readerId: compatible[0]!.id };
  }
  const open = compatible.filter(freeOnline);
  return { kind: 'choose', readers: compatible, preselectedId: open.length === 1 ? open[0]!.id : null };
}

/** The terminal can take a payment when some compatible reader is paired and not all of them are offline. */
export function terminalUsable(readers: readonly CardReader[] | null): boolean {
  const compatible = (readers ?? []).filter((reader) => reader.compatible);
  return compatible.length > 0 && compatible.some((reader) => reader.status !== 'offline');
}

/** How often the list is read again: often while the cashier is choosing in the entry. */
export const readerRefreshMs = (entryOpen: boolean) => (entryOpen ? 5_000 : 30_000);

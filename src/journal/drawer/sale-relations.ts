// The entries of the loaded journal that belong to a sale: its refunds and its corrections, oldest first.
import { entryTime, type JournalEntry } from '@tarvo/caisse-core';

const oldestFirst = (a: JournalEntry, b: JournalEntry) => entryTime(a).localeCompare(entryTime(b)) || a.sequence_number - b.sequence_number;

/** A refund names its sale's entry; a correction names the sale itself. */
export function saleRelations(saleEntry: JournalEntry | null, saleId: string, entries: readonly JournalEntry[]) {
  const refunds = saleEntry ? entries.filter((entry) => entry.entry_type === 'refund' && entry.payload?.sale_id === saleEntry.id).sort(oldestFirst) : [];
  const corrections = entries.filter((entry) => entry.entry_type === 'correction' && entry.payload?.sale_id === saleId).sort(oldestFirst);
  return { refunds, corrections };
}

/** Which drawer an entry opens: a sale's, or the drawer of any other entry. */
export const drawerKindOf = (entry: Pick<JournalEntry, 'entry_type'>): 'sale' | 'entry' => (entry.entry_type === 'sale' ? 'sale' : 'entry');

import { markingKey, type MarkingRow } from '@tarvo/caisse-core';

// Which rows to declare are ticked. A row is ticked by default only the first time the list shows
// it, and only when it is an assignment whose owner's record is complete; a row with gaps waits for
// the operator, whatever the reloads. A ticked row the list no longer holds is unticked.

/** A row as the selection knows it: an assignment shown with another owner is another row. */
export const selectionKey = (row: MarkingRow) => (row.event === 'assignment' ? `${markingKey(row)}:${row.customer_id ?? ''}` : markingKey(row));

export interface MarkingSelection {
  /** Every row the list has shown since the dialog opened. */
  seen: ReadonlySet<string>;
  ticked: ReadonlySet<string>;
}

export const EMPTY_SELECTION: MarkingSelection = { seen: new Set(), ticked: new Set() };

const tickedByDefault = (row: MarkingRow) => row.event === 'assignment' && (row.gaps ?? []).length === 0;

/** The selection after the list (re)loaded these rows. */
export function selectionAfterLoad(selection: MarkingSelection, rows: readonly MarkingRow[]): MarkingSelection {
  const keys = new Set(rows.map(selectionKey));
  const ticked = new Set([...selection.ticked].filter((key) => keys.has(key)));
  const seen = new Set(selection.seen);
  for (const row of rows) {
    const key = selectionKey(row);
    if (seen.has(key)) continue;
    seen.add(key);
    if (tickedByDefault(row)) ticked.add(key);
  }
  return { seen, ticked };
}

export function toggled(selection: MarkingSelection, row: MarkingRow): MarkingSelection {
  const key = selectionKey(row);
  const ticked = new Set(selection.ticked);
  if (ticked.has(key)) ticked.delete(key);
  else ticked.add(key);
  return { ...selection, ticked };
}

export const tickedRows = (selection: MarkingSelection, rows: readonly MarkingRow[]) => rows.filter((row) => selection.ticked.has(selectionKey(row)));

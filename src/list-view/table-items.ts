/** What the table's virtual list draws, in order: group headers (when grouped) and rows. */
export type TableItem = { kind: 'group'; key: string } | { kind: 'row'; rowIndex: number };

export interface TableItems {
  entries: TableItem[];
  /** The item of each row, by row index. */
  itemOfRow: number[];
  /** The group of each item, by item index (empty when not grouped). */
  groupOf: string[];
}

/** The items of the rows: a group header opens each run of rows of the same group. */
export function tableItems<Row>(rows: readonly Row[], groupKey?: (row: Row) => string): TableItems {
  const entries: TableItem[] = [];
  const itemOfRow: number[] = [];
  const groupOf: string[] = [];
  let current: string | null = null;
  rows.forEach((row, rowIndex) => {
    if (groupKey) {
      const key = groupKey(row);
      if (key !== current) {
        entries.push({ kind: 'group', key });
        groupOf.push(key);
        current = key;
      }
      groupOf.push(key);
    }
    itemOfRow.push(entries.length);
    entries.push({ kind: 'row', rowIndex });
  });
  return { entries, itemOfRow, groupOf };
}

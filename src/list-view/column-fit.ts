import type { Field, LayoutColumn } from './columns.ts';

/** A column as the table draws it. */
export interface ShownColumn<Row> {
  field: Field<Row>;
  /** Pixels, or `flex` for a column that takes the room left. */
  width: number | 'flex';
}

/** The least room a flexible column is given when deciding what fits. */
export const FLEX_MIN_WIDTH = 160;
const NARROW = 1200;
const NARROWER = 960;
const TEXT_LIKE = new Set<Field<never>['type']>(['text', 'id', 'record', 'person']);

const isEmpty = (value: unknown) => value === null || value === undefined || value === '' || (Array.isArray(value) && value.length === 0);

/**
 * The visible columns that show something: a non-required column empty on every row shown is left
 * out while the rows are so (never stored). With no rows there is nothing to judge, and all stay.
 */
export function columnsWithContent<Row>(layout: readonly LayoutColumn<Row>[], rows: readonly Row[]): LayoutColumn<Row>[] {
  return layout.filter(
    (column) =>
      column.visible &&
      (column.field.required === true || rows.length === 0 || rows.some((row) => !isEmpty(column.field.value(row)))),
  );
}

type Sized = Pick<LayoutColumn<never>, 'storedWidth'> & { field: Pick<Field<never>, 'width'> };
const widthOf = (column: Sized) => column.storedWidth ?? column.field.width;
const room = (columns: readonly Sized[]) =>
  columns.reduce((sum, column) => {
    const width = widthOf(column);
    return sum + (width === 'flex' ? FLEX_MIN_WIDTH : width);
  }, 0);

/**
 * Fits the columns to the table's width: narrow tables lose priority-3 columns, narrower ones
 * priority-2 too; what is still too wide loses columns from the right, priority 3 first, then 2,
 * then 1. Money columns are never dropped. `reserved` is the room of the table's own columns (the
 * selection boxes, the row actions): the thresholds are the whole table's, what fits is what is left. Without a flexible column, the first unresized
 * text-like column stretches.
 */
export function fitColumns<Row>(columns: readonly LayoutColumn<Row>[], tableWidth: number, reserved = 0): ShownColumn<Row>[] {
  const keeps = (column: LayoutColumn<Row>, lowestDropped: number) => column.field.type === 'money' || column.field.priority < lowestDropped;
  const dropFrom = tableWidth < NARROWER ? 2 : tableWidth < NARROW ? 3 : 4;
  let kept = columns.filter((column) => keeps(column, dropFrom));
  for (const priority of [3, 2, 1]) {
    while (room(kept) > tableWidth - reserved) {
      const index = kept.findLastIndex((column) => column.field.priority === priority && column.field.type !== 'money');
      if (index < 0) break;
      kept = kept.filter((_, at) => at !== index);
    }
  }
  const hasFlex = kept.some((column) => widthOf(column) === 'flex');
  const stretched = hasFlex ? -1 : kept.findIndex((column) => column.storedWidth === undefined && TEXT_LIKE.has(column.field.type));
  return kept.map((column, index) => ({ field: column.field, width: index === stretched ? 'flex' : widthOf(column) }));
}

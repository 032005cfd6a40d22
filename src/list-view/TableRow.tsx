import { memo, type KeyboardEvent, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { ShownColumn } from './column-fit.ts';
import { alignOf } from './columns.ts';

const FOCUSABLE = 'a[href], button, input, select, textarea, [tabindex]';

/** Rows are the tab stops: controls inside cells are reached by pointer or by opening the row. */
function keepCellsOutOfTabOrder(row: HTMLElement | null) {
  row?.querySelectorAll<HTMLElement>(`.tv-data-table__cell ${FOCUSABLE}`).forEach((control) => (control.tabIndex = -1));
}

/** What a row asks of its table; the same object for the table's whole life, so that rows redraw only when they change. */
export interface RowHandlers<Row> {
  open(row: Row): void;
  key(event: KeyboardEvent<HTMLElement>, rowIndex: number, id: string, row: Row): void;
  toggle(id: string, range: boolean): void;
}

export interface TableRowProps<Row> {
  row: Row;
  id: string;
  rowIndex: number;
  /** The row's place in the virtual list (group headers count). */
  itemIndex: number;
  start: number;
  height: number;
  grid: string;
  columns: readonly ShownColumn<Row>[];
  /** Undefined when the table has no selection. */
  selected?: boolean;
  selectable: boolean;
  trailing: boolean;
  rowActions?(row: Row): ReactNode;
  testId?: string;
  handlers: RowHandlers<Row>;
}

function TableRowOf<Row>(props: TableRowProps<Row>) {
  const { t } = useTranslation();
  const { row, id, handlers } = props;
  return (
    <div
      ref={keepCellsOutOfTabOrder}
      role="row"
      tabIndex={0}
      data-index={props.itemIndex}
      data-testid={props.testId}
      aria-selected={props.selected}
      className="tv-data-table__row"
      style={{ gridTemplateColumns: props.grid, height: props.height, transform: `translateY(${props.start}px)` }}
      onClick={() => handlers.open(row)}
      onKeyDown={(event) => {
        if (event.target === event.currentTarget) handlers.key(event, props.rowIndex, id, row);
      }}
    >
      {props.selected !== undefined ? (
        <div role="cell" className="tv-data-table__select" onClick={(event) => event.stopPropagation()}>
          <input
            type="checkbox"
            tabIndex={-1}
            aria-label={t('list_view.select_row')}
            checked={props.selected}
            disabled={!props.selectable}
            onChange={(event) => handlers.toggle(id, (event.nativeEvent as MouseEvent).shiftKey === true)}
          />
        </div>
      ) : null}
      {props.columns.map(({ field }) => (
        <div key={field.id} role="cell" className="tv-data-table__cell" data-align={alignOf(field)}>
          {field.render ? field.render(row) : String(field.value(row) ?? '')}
        </div>
      ))}
      {props.trailing ? (
        <div role="cell" className="tv-data-table__cell tv-data-table__actions" onClick={(event) => event.stopPropagation()}>
          {props.rowActions?.(row)}
        </div>
      ) : null}
    </div>
  );
}

/** One row of the table, drawn again only when what it shows changes (not on every scrolled frame). */
export const TableRow = memo(TableRowOf) as typeof TableRowOf;

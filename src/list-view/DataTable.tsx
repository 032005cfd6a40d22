import { useVirtualizer } from '@tanstack/react-virtual';
import { useLayoutEffect, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { columnsWithContent, fitColumns, type ShownColumn } from './column-fit.ts';
import { columnLayout, layoutChanges, prefOf, type Field, type ListPref } from './columns.ts';
import { rowKeyAction, toggleRange } from './row-keys.ts';
import './data-table.css';

export const ROW_HEIGHT = 40;
export const TWO_LINE_ROW_HEIGHT = 52;
const OVERSCAN = 8;
const SELECT_COLUMN_WIDTH = 44;
const MIN_COLUMN_WIDTH = 48;

export interface TableSort {
  field: string;
  dir: 'asc' | 'desc';
}

export interface TableSelection {
  selected: ReadonlySet<string>;
  onChange(selected: Set<string>): void;
  isSelectable?(id: string): boolean;
}

export interface DataTableProps<Row> {
  label: string;
  fields: readonly Field<Row>[];
  rows: readonly Row[];
  rowKey(row: Row): string;
  onOpen(row: Row): void;
  prefs: ListPref | null;
  /** Each step of a column resize: the list shows it and stores it once the steps stop. */
  onResize?(pref: ListPref): void;
  sort?: TableSort | null;
  /** The frame reports the asked order; the list sorts. */
  onSort?(sort: TableSort): void;
  selection?: TableSelection;
  /** Shown above the table while rows are selected; they act on the selected ids. */
  bulkActions?: ReactNode;
  loading?: boolean;
  empty?: ReactNode;
  twoLines?: boolean;
}

const FOCUSABLE = 'a[href], button, input, select, textarea, [tabindex]';

/** Rows are the tab stops: controls inside cells are reached by pointer or by opening the row. */
function keepCellsOutOfTabOrder(row: HTMLElement | null) {
  row?.querySelectorAll<HTMLElement>(`.tv-data-table__cell ${FOCUSABLE}`).forEach((control) => (control.tabIndex = -1));
}

function useWidth(element: HTMLElement | null): number {
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => {
    if (!element) return;
    setWidth(element.clientWidth);
    const observer = new ResizeObserver(([entry]) => setWidth(entry!.contentRect.width));
    observer.observe(element);
    return () => observer.disconnect();
  }, [element]);
  return width;
}

const gridOf = (columns: readonly ShownColumn<unknown>[], withSelection: boolean) =>
  [...(withSelection ? [`${SELECT_COLUMN_WIDTH}px`] : []), ...columns.map((column) => (column.width === 'flex' ? 'minmax(0, 1fr)' : `${column.width}px`))].join(' ');

const alignOf = (field: Field<never>) => field.align ?? (field.type === 'money' || field.type === 'number' ? 'end' : 'start');

export function DataTable<Row>(props: DataTableProps<Row>) {
  const { t } = useTranslation();
  const { fields, rows, rowKey, selection } = props;
  const [scroller, setScroller] = useState<HTMLDivElement | null>(null);
  const width = useWidth(scroller);
  const anchor = useRef<string | null>(null);

  const layout = useMemo(() => columnLayout(fields, props.prefs), [fields, props.prefs]);
  const columns = useMemo(
    () => fitColumns(columnsWithContent(layout, rows), Math.max(0, width - (selection ? SELECT_COLUMN_WIDTH : 0))),
    [layout, rows, width, selection],
  );
  const { onResize } = props;
  const startResize = (id: string, event: ReactPointerEvent<HTMLElement>) => {
    if (!onResize) return;
    event.preventDefault();
    const handle = event.currentTarget;
    const startX = event.clientX;
    const startWidth = handle.parentElement!.getBoundingClientRect().width;
    handle.setPointerCapture(event.pointerId);
    const move = (step: PointerEvent) => onResize(prefOf(layoutChanges.resize(layout, id, Math.max(MIN_COLUMN_WIDTH, startWidth + step.clientX - startX))));
    const end = () => {
      handle.removeEventListener('pointermove', move);
      handle.removeEventListener('pointerup', end);
      handle.removeEventListener('pointercancel', end);
    };
    handle.addEventListener('pointermove', move);
    handle.addEventListener('pointerup', end);
    handle.addEventListener('pointercancel', end);
  };
  const grid = gridOf(columns as ShownColumn<unknown>[], selection !== undefined);

  const rowHeight = props.twoLines ? TWO_LINE_ROW_HEIGHT : ROW_HEIGHT;
  const virtualizer = useVirtualizer({ count: rows.length, getScrollElement: () => scroller, estimateSize: () => rowHeight, overscan: OVERSCAN });
  const ids = useMemo(() => rows.map(rowKey), [rows, rowKey]);
  const selectable = useMemo(() => ids.filter((id) => selection?.isSelectable?.(id) ?? true), [ids, selection]);

  const focusRow = (index: number) => {
    const rendered = () => scroller?.querySelector<HTMLElement>(`[data-index="${index}"]`);
    virtualizer.scrollToIndex(index);
    // A rendered row takes the focus at once, so that the next key acts on it; a far one once drawn.
    const row = rendered();
    if (row) row.focus();
    else requestAnimationFrame(() => rendered()?.focus());
  };
  const toggle = (id: string, range: boolean) => {
    if (!selection || !(selection.isSelectable?.(id) ?? true)) return;
    const next = range ? toggleRange(selection.selected, ids, anchor.current, id, selection.isSelectable) : toggleRange(selection.selected, ids, null, id);
    anchor.current = id;
    selection.onChange(next);
  };
  const allSelected = selectable.length > 0 && selectable.every((id) => selection?.selected.has(id));

  const header = (column: ShownColumn<Row>) => {
    const { field } = column;
    const sorted = props.sort?.field === field.id ? props.sort.dir : null;
    const ariaSort = sorted === 'asc' ? 'ascending' : sorted === 'desc' ? 'descending' : undefined;
    return (
      <div key={field.id} role="columnheader" aria-sort={ariaSort} className="tv-data-table__header-cell" data-align={alignOf(field as Field<never>)}>
        {field.sortable && props.onSort ? (
          <button type="button" className="tv-data-table__sort" onClick={() => props.onSort!({ field: field.id, dir: sorted === 'asc' ? 'desc' : 'asc' })}>
            {field.label}
            {sorted ? <span aria-hidden="true">{sorted === 'asc' ? ' ↑' : ' ↓'}</span> : null}
          </button>
        ) : (
          field.label
        )}
        {onResize ? <span className="tv-data-table__resize" aria-hidden="true" data-testid={`resize-${field.id}`} onPointerDown={(event) => startResize(field.id, event)} /> : null}
      </div>
    );
  };

  return (
    <div className="tv-data-table" role="table" aria-label={props.label} aria-rowcount={rows.length + 1} aria-busy={props.loading || undefined}>
      {selection && selection.selected.size > 0 && props.bulkActions ? (
        <div className="tv-data-table__bulk" data-testid="table-bulk">
          <span>{t('list_view.selected', { count: selection.selected.size })}</span>
          {props.bulkActions}
        </div>
      ) : null}
      <div role="row" className="tv-data-table__header" style={{ gridTemplateColumns: grid }}>
        {selection ? (
          <div role="columnheader" className="tv-data-table__select">
            <input
              type="checkbox"
              aria-label={t('list_view.select_all')}
              checked={allSelected}
              disabled={selectable.length === 0}
              onChange={() => selection.onChange(allSelected ? new Set() : new Set(selectable))}
            />
          </div>
        ) : null}
        {columns.map(header)}
      </div>
      <div ref={setScroller} className="tv-data-table__body" data-testid="table-body">
        {rows.length === 0 && !props.loading ? <div className="tv-data-table__empty">{props.empty}</div> : null}
        <div style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
          {virtualizer.getVirtualItems().map((item) => {
            const row = rows[item.index]!;
            const id = ids[item.index]!;
            return (
              <div
                key={id}
                ref={keepCellsOutOfTabOrder}
                role="row"
                tabIndex={0}
                data-index={item.index}
                aria-selected={selection ? selection.selected.has(id) : undefined}
                className="tv-data-table__row"
                style={{ gridTemplateColumns: grid, height: rowHeight, transform: `translateY(${item.start}px)` }}
                onClick={() => props.onOpen(row)}
                onKeyDown={(event) => {
                  if (event.target !== event.currentTarget) return;
                  const action = rowKeyAction(event, item.index, rows.length);
                  if (!action) return;
                  event.preventDefault();
                  if (action.kind === 'focus') focusRow(action.index);
                  else if (action.kind === 'open') props.onOpen(row);
                  else toggle(id, action.kind === 'toggle-range');
                }}
              >
                {selection ? (
                  <div role="cell" className="tv-data-table__select" onClick={(event) => event.stopPropagation()}>
                    <input
                      type="checkbox"
                      tabIndex={-1}
                      aria-label={t('list_view.select_row')}
                      checked={selection.selected.has(id)}
                      disabled={!(selection.isSelectable?.(id) ?? true)}
                      onChange={(event) => toggle(id, (event.nativeEvent as MouseEvent).shiftKey === true)}
                    />
                  </div>
                ) : null}
                {columns.map(({ field }) => (
                  <div key={field.id} role="cell" className="tv-data-table__cell" data-align={alignOf(field as Field<never>)}>
                    {field.render ? field.render(row) : String(field.value(row) ?? '')}
                  </div>
                ))}
              </div>
            );
          })}
        </div>
      </div>
    </div>
  );
}

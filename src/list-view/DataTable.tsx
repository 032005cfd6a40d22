import { useVirtualizer } from '@tanstack/react-virtual';
import { useCallback, useLayoutEffect, useMemo, useRef, useState, type CSSProperties, type PointerEvent as ReactPointerEvent, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Spinner } from '../components';
import { columnsWithContent, fitColumns, type ShownColumn } from './column-fit.ts';
import { columnLayout, layoutChanges, prefOf, type Field, type ListPref } from './columns.ts';
import { rowKeyAction, toggleRange } from './row-keys.ts';
import { tableItems } from './table-items.ts';
import { TableHeader } from './TableHeader';
import { TableRow, type RowHandlers } from './TableRow';
import './data-table.css';

export const ROW_HEIGHT = 40;
export const TWO_LINE_ROW_HEIGHT = 52;
export const GROUP_HEADER_HEIGHT = 32;
const OVERSCAN = 8;
const SELECT_COLUMN_WIDTH = 44;
const TRAILING_COLUMN_WIDTH = 44;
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

export interface TableGrouping<Row> {
  /** The group a row belongs to; rows come in group order. */
  key(row: Row): string;
  label(key: string): ReactNode;
}

export interface DataTableProps<Row> {
  label: string;
  fields: readonly Field<Row>[];
  rows: readonly Row[];
  rowKey(row: Row): string;
  onOpen(row: Row): void;
  prefs: ListPref | null;
  /** A layout chosen in the header menu or the column chooser; without it neither is offered. */
  onPrefsChange?(pref: ListPref): void;
  /** Each step of a column resize (`released` on the last one): the list shows it and stores it. */
  onResize?(pref: ListPref, released: boolean): void;
  sort?: TableSort | null;
  /** The frame reports the asked order; the list sorts. */
  onSort?(sort: TableSort): void;
  selection?: TableSelection;
  /** Shown beside the selected count while rows are selected; they act on the selected ids. */
  bulkActions?: ReactNode;
  /** The controls at the end of each row (their presses do not open the row). */
  rowActions?(row: Row): ReactNode;
  /** Width of the row actions' cell, in pixels, when they need more than one button. */
  rowActionsWidth?: number;
  grouping?: TableGrouping<Row>;
  loading?: boolean;
  empty?: ReactNode;
  twoLines?: boolean;
  /** The test id of each row, for the browser tests of the screens. */
  rowTestId?: string;
}

/**
 * The scrolled body and its width. The width is read as the body is attached, in the same render
 * as the body itself, so that the first rows drawn are already fitted; then it follows resizes.
 */
function useBody(): [HTMLDivElement | null, number, (element: HTMLDivElement | null) => void] {
  const [body, setBody] = useState<{ element: HTMLDivElement | null; width: number }>({ element: null, width: 0 });
  const attach = useCallback((element: HTMLDivElement | null) => setBody({ element, width: element?.clientWidth ?? 0 }), []);
  useLayoutEffect(() => {
    const { element } = body;
    if (!element) return;
    const observer = new ResizeObserver(([entry]) =>
      setBody((current) => (current.width === entry!.contentRect.width ? current : { element, width: entry!.contentRect.width })),
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [body.element]);
  return [body.element, body.width, attach];
}

const gridOf = (columns: readonly ShownColumn<unknown>[], withSelection: boolean, trailing: number) =>
  [
    ...(withSelection ? [`${SELECT_COLUMN_WIDTH}px`] : []),
    ...columns.map((column) => (column.width === 'flex' ? 'minmax(0, 1fr)' : `${column.width}px`)),
    ...(trailing > 0 ? [`${trailing}px`] : []),
  ].join(' ');

/** The first item the scrolled body shows at its top edge. */
const firstShown = (starts: readonly { index: number; start: number; end: number }[], offset: number) =>
  starts.find((item) => item.end > offset)?.index ?? 0;

export function DataTable<Row>(props: DataTableProps<Row>) {
  const { t } = useTranslation();
  const { fields, rows, rowKey, selection, onResize, onPrefsChange, grouping } = props;
  const [scroller, width, setScroller] = useBody();
  const anchor = useRef<string | null>(null);

  const layout = useMemo(() => columnLayout(fields, props.prefs), [fields, props.prefs]);
  const trailing = props.rowActions ? (props.rowActionsWidth ?? TRAILING_COLUMN_WIDTH) : onPrefsChange ? TRAILING_COLUMN_WIDTH : 0;
  const columns = useMemo(
    () => fitColumns(columnsWithContent(layout, rows), width, (selection ? SELECT_COLUMN_WIDTH : 0) + trailing),
    [layout, rows, width, selection, trailing],
  );
  const grid = gridOf(columns as ShownColumn<unknown>[], selection !== undefined, trailing);

  const rowHeight = props.twoLines ? TWO_LINE_ROW_HEIGHT : ROW_HEIGHT;
  const items = useMemo(() => tableItems(rows, grouping?.key), [rows, grouping]);
  const virtualizer = useVirtualizer({
    count: items.entries.length,
    getScrollElement: () => scroller,
    estimateSize: (index) => (items.entries[index]!.kind === 'group' ? GROUP_HEADER_HEIGHT : rowHeight),
    overscan: OVERSCAN,
  });
  const ids = useMemo(() => rows.map(rowKey), [rows, rowKey]);
  const selectable = useMemo(() => ids.filter((id) => selection?.isSelectable?.(id) ?? true), [ids, selection]);

  const focusRow = (rowIndex: number) => {
    const index = items.itemOfRow[rowIndex]!;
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
  // What the handlers handed to the header and the rows read; they stay the same objects, so that
  // a scrolled frame redraws only the rows that come into view.
  const latest = useRef({ props, layout, focusRow, toggle });
  latest.current = { props, layout, focusRow, toggle };
  const startResize = useCallback((id: string, event: ReactPointerEvent<HTMLElement>) => {
    const { onResize: resize } = latest.current.props;
    if (!resize) return;
    event.preventDefault();
    const handle = event.currentTarget;
    const startX = event.clientX;
    const startWidth = handle.parentElement!.getBoundingClientRect().width;
    const startLayout = latest.current.layout;
    handle.setPointerCapture(event.pointerId);
    let last: ListPref | null = null;
    const move = (step: PointerEvent) => {
      last = prefOf(layoutChanges.resize(startLayout, id, Math.max(MIN_COLUMN_WIDTH, startWidth + step.clientX - startX)));
      resize(last, false);
    };
    const end = () => {
      handle.removeEventListener('pointermove', move);
      handle.removeEventListener('pointerup', end);
      handle.removeEventListener('pointercancel', end);
      if (last) resize(last, true);
    };
    handle.addEventListener('pointermove', move);
    handle.addEventListener('pointerup', end);
    handle.addEventListener('pointercancel', end);
  }, []);

  const handlers = useMemo<RowHandlers<Row>>(
    () => ({
      open: (row) => latest.current.props.onOpen(row),
      toggle: (id, range) => latest.current.toggle(id, range),
      key(event, rowIndex, id, row) {
        const action = rowKeyAction(event, rowIndex, latest.current.props.rows.length);
        if (!action) return;
        event.preventDefault();
        if (action.kind === 'focus') latest.current.focusRow(action.index);
        else if (action.kind === 'open') latest.current.props.onOpen(row);
        else latest.current.toggle(id, action.kind === 'toggle-range');
      },
    }),
    [],
  );
  const allSelected = selectable.length > 0 && selectable.every((id) => selection?.selected.has(id));

  const virtualItems = virtualizer.getVirtualItems();
  const pinnedGroup = grouping && items.entries.length > 0 ? items.groupOf[firstShown(virtualItems, virtualizer.scrollOffset ?? 0)] : undefined;

  const groupHeader = (key: string, style: CSSProperties, pinned: boolean) => (
    <div
      key={pinned ? 'pinned' : `group:${key}`}
      role="row"
      className={pinned ? 'tv-data-table__group tv-data-table__group--pinned' : 'tv-data-table__group'}
      style={style}
      data-testid={pinned ? 'table-pinned-group' : 'table-group'}
    >
      <div role="columnheader" aria-colspan={columns.length + (selection ? 1 : 0) + (trailing > 0 ? 1 : 0)}>
        {grouping!.label(key)}
      </div>
    </div>
  );

  const selectAll = useMemo(
    () =>
      selection
        ? { checked: allSelected, disabled: selectable.length === 0, toggle: () => selection.onChange(allSelected ? new Set() : new Set(selectable)) }
        : undefined,
    [selection, allSelected, selectable],
  );

  return (
    <div className="tv-data-table" role="table" aria-label={props.label} aria-rowcount={rows.length + 1} aria-busy={props.loading || undefined}>
      {selection && selection.selected.size > 0 ? (
        <div className="tv-data-table__bulk" data-testid="table-bulk">
          <span>{t('list_view.selected', { count: selection.selected.size })}</span>
          {props.bulkActions}
        </div>
      ) : null}
      <TableHeader
        fields={fields}
        layout={layout}
        columns={columns}
        grid={grid}
        prefs={props.prefs}
        sort={props.sort}
        onSort={props.onSort}
        onPrefsChange={onPrefsChange}
        onResizeStart={onResize ? startResize : undefined}
        selectAll={selectAll}
        trailing={trailing > 0}
      />
      <div ref={setScroller} className="tv-data-table__body" data-testid="table-body" data-loading={props.loading || undefined}>
        {props.loading && rows.length === 0 ? (
          <div className="tv-data-table__loading" data-testid="table-loading">
            <Spinner showLabel />
          </div>
        ) : null}
        {rows.length === 0 && !props.loading ? <div className="tv-data-table__empty">{props.empty}</div> : null}
        {pinnedGroup !== undefined ? groupHeader(pinnedGroup, { height: GROUP_HEADER_HEIGHT }, true) : null}
        <div style={{ height: virtualizer.getTotalSize(), position: 'relative', marginTop: pinnedGroup !== undefined ? -GROUP_HEADER_HEIGHT : 0 }}>
          {virtualItems.map((item) => {
            const entry = items.entries[item.index]!;
            return entry.kind === 'group'
              ? groupHeader(entry.key, { height: GROUP_HEADER_HEIGHT, transform: `translateY(${item.start}px)` }, false)
              : (
                  <TableRow
                    key={ids[entry.rowIndex]}
                    row={rows[entry.rowIndex]!}
                    id={ids[entry.rowIndex]!}
                    rowIndex={entry.rowIndex}
                    itemIndex={item.index}
                    start={item.start}
                    height={rowHeight}
                    grid={grid}
                    columns={columns}
                    selected={selection ? selection.selected.has(ids[entry.rowIndex]!) : undefined}
                    selectable={selection?.isSelectable?.(ids[entry.rowIndex]!) ?? true}
                    trailing={trailing > 0}
                    rowActions={props.rowActions}
                    testId={props.rowTestId}
                    handlers={handlers}
                  />
                );
          })}
        </div>
      </div>
    </div>
  );
}

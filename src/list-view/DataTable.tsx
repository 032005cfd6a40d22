import { useVirtualizer } from '@tanstack/react-virtual';
import { Columns3, EllipsisVertical } from 'lucide-react';
import { useLayoutEffect, useMemo, useRef, useState, type CSSProperties, type PointerEvent as ReactPointerEvent, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon, Spinner } from '../components';
import { ColumnChooser } from './ColumnChooser';
import { columnsWithContent, fitColumns, type ShownColumn } from './column-fit.ts';
import { canHide, columnLayout, layoutChanges, prefOf, type Field, type LayoutColumn, type ListPref } from './columns.ts';
import { MenuItem, Popover } from './Popover';
import { rowKeyAction, toggleRange } from './row-keys.ts';
import { tableItems, type TableItem } from './table-items.ts';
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

const gridOf = (columns: readonly ShownColumn<unknown>[], withSelection: boolean, trailing: number) =>
  [
    ...(withSelection ? [`${SELECT_COLUMN_WIDTH}px`] : []),
    ...columns.map((column) => (column.width === 'flex' ? 'minmax(0, 1fr)' : `${column.width}px`)),
    ...(trailing > 0 ? [`${trailing}px`] : []),
  ].join(' ');

const alignOf = (field: Field<never>) => field.align ?? (field.type === 'money' || field.type === 'number' ? 'end' : 'start');

/** The first item the scrolled body shows at its top edge. */
const firstShown = (starts: readonly { index: number; start: number; end: number }[], offset: number) =>
  starts.find((item) => item.end > offset)?.index ?? 0;

export function DataTable<Row>(props: DataTableProps<Row>) {
  const { t } = useTranslation();
  const { fields, rows, rowKey, selection, onResize, onPrefsChange, grouping } = props;
  const [scroller, setScroller] = useState<HTMLDivElement | null>(null);
  const width = useWidth(scroller);
  const anchor = useRef<string | null>(null);

  const layout = useMemo(() => columnLayout(fields, props.prefs), [fields, props.prefs]);
  const trailing = props.rowActions ? (props.rowActionsWidth ?? TRAILING_COLUMN_WIDTH) : onPrefsChange ? TRAILING_COLUMN_WIDTH : 0;
  const columns = useMemo(
    () => fitColumns(columnsWithContent(layout, rows), width, (selection ? SELECT_COLUMN_WIDTH : 0) + trailing),
    [layout, rows, width, selection, trailing],
  );
  const grid = gridOf(columns as ShownColumn<unknown>[], selection !== undefined, trailing);

  const startResize = (id: string, event: ReactPointerEvent<HTMLElement>) => {
    if (!onResize) return;
    event.preventDefault();
    const handle = event.currentTarget;
    const startX = event.clientX;
    const startWidth = handle.parentElement!.getBoundingClientRect().width;
    handle.setPointerCapture(event.pointerId);
    let last: ListPref | null = null;
    const move = (step: PointerEvent) => {
      last = prefOf(layoutChanges.resize(layout, id, Math.max(MIN_COLUMN_WIDTH, startWidth + step.clientX - startX)));
      onResize(last, false);
    };
    const end = () => {
      handle.removeEventListener('pointermove', move);
      handle.removeEventListener('pointerup', end);
      handle.removeEventListener('pointercancel', end);
      if (last) onResize(last, true);
    };
    handle.addEventListener('pointermove', move);
    handle.addEventListener('pointerup', end);
    handle.addEventListener('pointercancel', end);
  };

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
  const allSelected = selectable.length > 0 && selectable.every((id) => selection?.selected.has(id));

  const virtualItems = virtualizer.getVirtualItems();
  const pinnedGroup = grouping && items.entries.length > 0 ? items.groupOf[firstShown(virtualItems, virtualizer.scrollOffset ?? 0)] : undefined;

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
          <span className="tv-data-table__header-label">{field.label}</span>
        )}
        <HeaderMenu layout={layout} field={field} sorted={sorted} onSort={props.onSort} onPrefsChange={onPrefsChange} />
        {onResize ? <span className="tv-data-table__resize" aria-hidden="true" data-testid={`resize-${field.id}`} onPointerDown={(event) => startResize(field.id, event)} /> : null}
      </div>
    );
  };

  const groupHeader = (key: string, style: CSSProperties, pinned: boolean) => (
    <div
      key={pinned ? 'pinned' : `group:${key}`}
      role="row"
      className={pinned ? 'tv-data-table__group tv-data-table__group--pinned' : 'tv-data-table__group'}
      style={style}
      data-testid={pinned ? 'table-pinned-group' : 'table-group'}
    >
      <div role="columnheader" aria-colspan={columns.length + (selection ? 1 : 0)}>
        {grouping!.label(key)}
      </div>
    </div>
  );

  const dataRow = (item: { index: number; start: number }, entry: Extract<TableItem, { kind: 'row' }>) => {
    const row = rows[entry.rowIndex]!;
    const id = ids[entry.rowIndex]!;
    return (
      <div
        key={id}
        ref={keepCellsOutOfTabOrder}
        role="row"
        tabIndex={0}
        data-index={item.index}
        data-testid={props.rowTestId}
        aria-selected={selection ? selection.selected.has(id) : undefined}
        className="tv-data-table__row"
        style={{ gridTemplateColumns: grid, height: rowHeight, transform: `translateY(${item.start}px)` }}
        onClick={() => props.onOpen(row)}
        onKeyDown={(event) => {
          if (event.target !== event.currentTarget) return;
          const action = rowKeyAction(event, entry.rowIndex, rows.length);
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
        {trailing > 0 ? (
          <div role="cell" className="tv-data-table__cell tv-data-table__actions" onClick={(event) => event.stopPropagation()}>
            {props.rowActions?.(row)}
          </div>
        ) : null}
      </div>
    );
  };

  return (
    <div className="tv-data-table" role="table" aria-label={props.label} aria-rowcount={rows.length + 1} aria-busy={props.loading || undefined}>
      {selection && selection.selected.size > 0 ? (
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
        {trailing > 0 ? (
          <div role="columnheader" className="tv-data-table__header-cell tv-data-table__actions">
            {onPrefsChange ? (
              <Popover kind="dialog" label={t('list_view.columns')} align="end" testId="table-column-chooser" button={{ variant: 'icon', size: 'sm', label: t('list_view.columns'), testId: 'table-columns', children: <Icon icon={Columns3} /> }}>
                {() => <ColumnChooser fields={fields} prefs={props.prefs} onChange={onPrefsChange} />}
              </Popover>
            ) : null}
          </div>
        ) : null}
      </div>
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
              : dataRow(item, entry);
          })}
        </div>
      </div>
    </div>
  );
}

interface HeaderMenuProps<Row> {
  layout: readonly LayoutColumn<Row>[];
  field: Field<Row>;
  sorted: 'asc' | 'desc' | null;
  onSort?(sort: TableSort): void;
  onPrefsChange?(pref: ListPref): void;
}

/** A column's menu: sort either way, forget its width, hide it; shown when one of them applies. */
function HeaderMenu<Row>({ layout, field, sorted, onSort, onPrefsChange }: HeaderMenuProps<Row>) {
  const { t } = useTranslation();
  const sortable = field.sortable === true && onSort !== undefined;
  const resized = onPrefsChange !== undefined && layout.some((column) => column.field.id === field.id && column.storedWidth !== undefined);
  const hideable = onPrefsChange !== undefined && canHide(layout, field.id);
  if (!sortable && !resized && !hideable) return null;
  return (
    <Popover
      kind="menu"
      label={field.label}
      testId={`column-menu-${field.id}`}
      button={{ variant: 'icon', size: 'sm', label: t('list_view.column_menu', { label: field.label }), testId: `column-menu-button-${field.id}`, className: 'tv-data-table__menu-button', children: <Icon icon={EllipsisVertical} /> }}
    >
      {(close) => (
        <>
          {sortable && sorted !== 'asc' ? (
            <MenuItem close={close} onSelect={() => onSort!({ field: field.id, dir: 'asc' })} testId="column-sort-asc">
              {t('list_view.sort_ascending')}
            </MenuItem>
          ) : null}
          {sortable && sorted !== 'desc' ? (
            <MenuItem close={close} onSelect={() => onSort!({ field: field.id, dir: 'desc' })} testId="column-sort-desc">
              {t('list_view.sort_descending')}
            </MenuItem>
          ) : null}
          {resized ? (
            <MenuItem close={close} onSelect={() => onPrefsChange!(prefOf(layoutChanges.resetWidth(layout, field.id)))} testId="column-reset-width">
              {t('list_view.reset_width')}
            </MenuItem>
          ) : null}
          {hideable ? (
            <MenuItem close={close} onSelect={() => onPrefsChange!(prefOf(layoutChanges.setVisible(layout, field.id, false)))} testId="column-hide">
              {t('list_view.hide_column')}
            </MenuItem>
          ) : null}
        </>
      )}
    </Popover>
  );
}

import { Columns3, EllipsisVertical } from 'lucide-react';
import { memo, type PointerEvent as ReactPointerEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '../components';
import { ColumnChooser } from './ColumnChooser';
import type { ShownColumn } from './column-fit.ts';
import { alignOf, canHide, layoutChanges, prefOf, type Field, type LayoutColumn, type ListPref } from './columns.ts';
import type { TableSort } from './DataTable';
import { MenuItem, Popover } from './Popover';

export interface TableHeaderProps<Row> {
  fields: readonly Field<Row>[];
  layout: readonly LayoutColumn<Row>[];
  columns: readonly ShownColumn<Row>[];
  grid: string;
  prefs: ListPref | null;
  sort?: TableSort | null;
  onSort?(sort: TableSort): void;
  onPrefsChange?(pref: ListPref): void;
  /** Starts a resize from a column's edge; absent when the list does not resize. */
  onResizeStart?(id: string, event: ReactPointerEvent<HTMLElement>): void;
  /** The select-all box, when the table selects. */
  selectAll?: { checked: boolean; disabled: boolean; toggle(): void };
  /** The trailing column: the chooser's button sits at its head. */
  trailing: boolean;
}

function TableHeaderOf<Row>(props: TableHeaderProps<Row>) {
  const { t } = useTranslation();
  const { layout, onPrefsChange, onResizeStart, selectAll } = props;
  return (
    <div role="row" className="tv-data-table__header" style={{ gridTemplateColumns: props.grid }}>
      {selectAll ? (
        <div role="columnheader" className="tv-data-table__select">
          <input type="checkbox" aria-label={t('list_view.select_all')} checked={selectAll.checked} disabled={selectAll.disabled} onChange={selectAll.toggle} />
        </div>
      ) : null}
      {props.columns.map(({ field }) => {
        const sorted = props.sort?.field === field.id ? props.sort.dir : null;
        const ariaSort = sorted === 'asc' ? 'ascending' : sorted === 'desc' ? 'descending' : undefined;
        return (
          <div key={field.id} role="columnheader" aria-sort={ariaSort} className="tv-data-table__header-cell" data-align={alignOf(field)}>
            {field.sortable && props.onSort ? (
              <button type="button" className="tv-data-table__sort" onClick={() => props.onSort!({ field: field.id, dir: sorted === 'asc' ? 'desc' : 'asc' })}>
                {field.label}
                {sorted ? <span aria-hidden="true">{sorted === 'asc' ? ' ↑' : ' ↓'}</span> : null}
              </button>
            ) : (
              <span className="tv-data-table__header-label">{field.label}</span>
            )}
            <HeaderMenu layout={layout} field={field} sorted={sorted} onSort={props.onSort} onPrefsChange={onPrefsChange} />
            {onResizeStart ? (
              <span className="tv-data-table__resize" aria-hidden="true" data-testid={`resize-${field.id}`} onPointerDown={(event) => onResizeStart(field.id, event)} />
            ) : null}
          </div>
        );
      })}
      {props.trailing ? (
        <div role="columnheader" className="tv-data-table__header-cell tv-data-table__actions">
          {onPrefsChange ? (
            <Popover
              kind="dialog"
              label={t('list_view.columns')}
              align="end"
              testId="table-column-chooser"
              button={{ variant: 'icon', size: 'sm', label: t('list_view.columns'), testId: 'table-columns', children: <Icon icon={Columns3} /> }}
            >
              {() => <ColumnChooser fields={props.fields} prefs={props.prefs} onChange={onPrefsChange} />}
            </Popover>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}

/** The table's header row, drawn again only when its columns, sort or selection change. */
export const TableHeader = memo(TableHeaderOf) as typeof TableHeaderOf;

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

import { ArrowDown, ArrowUp } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button, Icon } from '../components';
import { columnLayout, layoutChanges, prefOf, type Field, type LayoutColumn, type ListPref } from './columns.ts';
import './column-chooser.css';

export interface ColumnChooserProps<Row> {
  fields: readonly Field<Row>[];
  prefs: ListPref | null;
  onChange(pref: ListPref): void;
}

/** The list's columns in layout order: shown or not, moved up or down, widths or everything reset. */
export function ColumnChooser<Row>({ fields, prefs, onChange }: ColumnChooserProps<Row>) {
  const { t } = useTranslation();
  const layout = columnLayout(fields, prefs);
  const apply = (next: LayoutColumn<Row>[]) => onChange(prefOf(next));
  const hasWidths = layout.some((column) => column.storedWidth !== undefined);

  return (
    <div className="tv-column-chooser" data-testid="column-chooser">
      <ul>
        {layout.map((column, index) => (
          <li key={column.field.id}>
            <label>
              <input
                type="checkbox"
                checked={column.visible}
                disabled={column.field.required === true}
                onChange={(event) => apply(layoutChanges.setVisible(layout, column.field.id, event.target.checked))}
              />
              {column.field.label}
            </label>
            <Button
              variant="icon"
              size="sm"
              label={t('list_view.move_up', { label: column.field.label })}
              disabled={index === 0}
              onClick={() => apply(layoutChanges.move(layout, column.field.id, -1))}
            >
              <Icon icon={ArrowUp} />
            </Button>
            <Button
              variant="icon"
              size="sm"
              label={t('list_view.move_down', { label: column.field.label })}
              disabled={index === layout.length - 1}
              onClick={() => apply(layoutChanges.move(layout, column.field.id, 1))}
            >
              <Icon icon={ArrowDown} />
            </Button>
          </li>
        ))}
      </ul>
      <div className="tv-column-chooser__foot">
        {hasWidths ? (
          <Button variant="ghost" size="sm" onClick={() => apply(layoutChanges.resetWidths(layout))}>
            {t('list_view.reset_widths')}
          </Button>
        ) : null}
        <Button variant="ghost" size="sm" onClick={() => apply(columnLayout(fields, null))}>
          {t('list_view.reset')}
        </Button>
      </div>
    </div>
  );
}

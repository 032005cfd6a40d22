import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { businessDayOf, type MarkingRow } from '@tarvo/caisse-core';
import { Badge, Text } from '../components';
import { dayInFigures } from '../i18n/dates.ts';
import { shopTimeZone } from '../money';
import { articleName, badgeKey, gapKey } from './marking-texts.ts';

interface Props {
  rows: readonly MarkingRow[];
  /** Set for the rows to declare: each row gets its tick box. */
  ticked?: (row: MarkingRow) => boolean;
  onToggle?: (row: MarkingRow) => void;
  /** Columns added after the owner (the declared rows' date, author and note). */
  extra?: { label: string; cell: (row: MarkingRow) => ReactNode }[];
  testId: string;
}

export function useDayOf() {
  const { i18n } = useTranslation();
  const zone = shopTimeZone();
  return (at: string) => dayInFigures(businessDayOf(new Date(at), zone), i18n.language);
}

/** Marking number and badge, article with its sale or return, owner: one line per marking row. */
export function MarkingRowsTable({ rows, ticked, onToggle, extra = [], testId }: Props) {
  const { t } = useTranslation();
  const dayOf = useDayOf();
  const context = (row: MarkingRow) =>
    row.event === 'assignment'
      ? [dayOf(row.sold_at!), t('markings.receipt', { number: row.receipt_number })]
      : [dayOf(row.released_at!), t(`markings.reason_${row.release_reason}`)];
  return (
    <table className="tv-markings__table" data-testid={testId}>
      <thead>
        <tr>
          {ticked && <th aria-hidden />}
          <th>{t('markings.col_marking')}</th>
          <th>{t('markings.col_article')}</th>
          <th>{t('markings.col_owner')}</th>
          {extra.map((column) => (
            <th key={column.label}>{column.label}</th>
          ))}
        </tr>
      </thead>
      <tbody>
        {rows.map((row) => (
          <tr key={`${row.event}:${row.sale_line_unit_id}:${'id' in row ? String(row.id) : ''}`} data-testid={`${testId}-row`}>
            {ticked && (
              <td>
                <input type="checkbox" aria-label={t('list_view.select_row')} checked={ticked(row)} onChange={() => onToggle?.(row)} data-testid="markings-tick" />
              </td>
            )}
            <td>
              <Text weight="medium">{row.fnuci}</Text>
              <div>
                <Badge tone={row.event === 'release' ? 'warning' : row.marking_origin === null ? 'neutral' : 'info'}>{t(badgeKey(row))}</Badge>
              </div>
            </td>
            <td>
              <Text>
                {row.serial_number && <strong>{row.serial_number} </strong>}
                {articleName(row)}
              </Text>
              <Text as="div" size="caption" tone="muted">
                {context(row).join(' · ')}
              </Text>
            </td>
            <td>
              <span className="tv-markings__owner">
                {row.event === 'assignment' && <Text>{row.owner_name ?? t('markings.no_customer')}</Text>}
                {row.owner_changed && <Badge tone="warning">{t('markings.owner_changed')}</Badge>}
              </span>
              {(row.gaps ?? []).length > 0 && (
                <Text as="div" size="caption" tone="danger">
                  {t('markings.gaps_line', { items: row.gaps!.map((gap) => t(gapKey(gap))).join(', ') })}
                </Text>
              )}
            </td>
            {extra.map((column) => (
              <td key={column.label}>{column.cell(row)}</td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

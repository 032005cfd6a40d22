import { useTranslation } from 'react-i18next';
import type { DeclaredMarkingRow, MarkingRow } from '@tarvo/caisse-core';
import { Callout, Spinner, Text } from '../components';
import { dayInFigures } from '../i18n/dates.ts';
import { useDeclaredMarkings } from './markings.api.ts';
import { MarkingRowsTable } from './MarkingRowsTable';

/** The latest declarations, with their deposit day, author and note. */
export function DeclaredTab() {
  const { t, i18n } = useTranslation();
  const declared = useDeclaredMarkings();
  if (declared.isPending) return <Spinner />;
  if (declared.isError) return <Callout tone="error">{t('markings.history_failed')}</Callout>;
  const { rows, has_more } = declared.data;
  const of = (row: MarkingRow) => row as DeclaredMarkingRow;
  return (
    <>
      {has_more && <Text tone="muted">{t('markings.declared_latest', { shown: rows.length })}</Text>}
      {rows.length === 0 ? (
        <Text tone="muted">{t('markings.declared_empty')}</Text>
      ) : (
        <div className="tv-markings__scroll">
          <MarkingRowsTable
            rows={rows}
            extra={[
              { label: t('markings.declared_on'), cell: (row) => dayInFigures(of(row).declared_on, i18n.language) },
              { label: t('markings.col_author'), cell: (row) => of(row).author_name ?? '' },
              { label: t('markings.note'), cell: (row) => of(row).note ?? '' },
            ]}
            testId="markings-declared"
          />
        </div>
      )}
    </>
  );
}

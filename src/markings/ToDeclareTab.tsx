import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { markingItemOf, type MarkingRow } from '@tarvo/caisse-core';
import { Button, Callout, Spinner, Text } from '../components';
import { useExportDelivery } from '../documents/use-export-delivery';
import { BulkDeclarationDialog } from './BulkDeclarationDialog';
import { DeclarationDialog } from './DeclarationDialog';
import { selectionFile, useMarkingsToDeclare } from './markings.api.ts';
import { EMPTY_SELECTION, selectionAfterLoad, selectionKey, tickedRows, toggled } from './marking-selection.ts';
import { MarkingRowsTable } from './MarkingRowsTable';
import { shopToday } from './shop-today.ts';

/** The rows to declare, their selection, and what the operator does with it. */
export function ToDeclareTab({ count }: { count: number | null }) {
  const { t } = useTranslation();
  const list = useMarkingsToDeclare();
  const delivery = useExportDelivery();
  const [selection, setSelection] = useState(EMPTY_SELECTION);
  const [declaring, setDeclaring] = useState(false);
  const [bulk, setBulk] = useState(false);
  const rows = useMemo(() => list.data?.rows ?? [], [list.data]);
  useEffect(() => setSelection((current) => selectionAfterLoad(current, rows)), [rows]);
  const chosen = tickedRows(selection, rows);
  const unspecified = rows.some((row) => row.event === 'assignment' && row.marking_origin === null);

  const exportSelection = () =>
    void delivery.deliver(async () => ({ file: await selectionFile(chosen.map(markingItemOf)), name: `marquages-a-declarer-${shopToday()}.csv` }));

  if (list.isPending) return <Spinner />;
  if (list.isError) return <Callout tone="error">{t('markings.load_failed')}</Callout>;
  return (
    <>
      <div className="tv-markings__bar">
        {list.data.has_more && count !== null && <Text tone="muted">{t('markings.shown_of', { shown: rows.length, count })}</Text>}
        <div className="tv-markings__bar-end">
          {unspecified && (
            <Button size="sm" variant="ghost" onClick={() => setBulk(true)} testId="markings-bulk">
              {t('markings.bulk_action')}
            </Button>
          )}
          <Button size="sm" variant="outline" disabled={chosen.length === 0 || delivery.busy} onClick={exportSelection} testId="markings-export-selection">
            {t('markings.export_selection', { count: chosen.length })}
          </Button>
          <Button size="sm" disabled={chosen.length === 0} onClick={() => setDeclaring(true)} testId="markings-declare">
            {t('markings.mark_declared', { count: chosen.length })}
          </Button>
        </div>
      </div>
      {delivery.error !== null && <Callout tone="error">{t('markings.export_failed')}</Callout>}
      {rows.length === 0 ? (
        <Text tone="muted">{t('markings.empty')}</Text>
      ) : (
        <div className="tv-markings__scroll">
          <MarkingRowsTable
            rows={rows}
            ticked={(row: MarkingRow) => selection.ticked.has(selectionKey(row))}
            onToggle={(row) => setSelection((current) => toggled(current, row))}
            testId="markings-to-declare"
          />
        </div>
      )}
      {declaring && <DeclarationDialog rows={chosen} onClose={() => setDeclaring(false)} />}
      {bulk && <BulkDeclarationDialog rows={rows} complete={!list.data.has_more} onClose={() => setBulk(false)} />}
    </>
  );
}

import { trainingArchiveFileName, type ArchiveExportRow, type JournalEntry, type TrainingJournal, type VerifyResult } from '@tarvo/caisse-core';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Button, Callout, Dialog, HStack, PeriodFields, periodUpToTodayValid, Spinner, Text, VStack, type BadgeTone } from '../components';
import { downloadArchive } from '../archive/archive-download.ts';
import { useArchiveCreation } from '../archive/use-archive-creation.ts';
import { useArchivePeriod } from '../archive/use-archive-period.ts';
import { dayInFigures } from '../i18n/dates.ts';
import { journalFields } from '../journal/journal-fields.tsx';
import { journalDayGrouping } from '../journal/journal-grouping.ts';
import { VerdictView } from '../journal/verification/VerdictView';
import { DataTable } from '../list-view/DataTable';
import { shopTimeZone } from '../money';
import { usePermissions } from '../permissions/use-permissions.ts';
import { createTrainingExport, trainingExportAddress, useAdoptTrainingExport, useTrainingEntries, useTrainingExports, verifyTrainingJournal } from './training-journal.api.ts';

const STATUS_TONE: Record<ArchiveExportRow['status'], BadgeTone> = { pending: 'info', ready: 'success', failed: 'danger' };
const NO_RELATED = new Map<string, string>();
const entryKey = (entry: JournalEntry) => entry.id;

/** A training journal, read-only: its last entries in the journal's columns, its verification and, with the export right, its archives. */
export function TrainingJournalDialog({ journal, onClose }: { journal: TrainingJournal; onClose: () => void }) {
  const { t } = useTranslation();
  const permissions = usePermissions();
  return (
    <Dialog
      open
      width={900}
      onClose={onClose}
      title={t('training_journal.dialog_title', { licence: journal.licence_number })}
      subtitle={t('training_journal.read_only')}
      testId="training-journal-dialog"
      footer={
        <HStack gap="sm" justify="flex-end">
          <Button variant="ghost" onClick={onClose} testId="training-journal-close">
            {t('training_journal.close')}
          </Button>
        </HStack>
      }
    >
      <VStack gap="md">
        <TwinEntries id={journal.id} />
        <TwinVerification id={journal.id} />
        {permissions.has('can_export_journal') && <TwinExports id={journal.id} />}
      </VStack>
    </Dialog>
  );
}

function TwinEntries({ id }: { id: string }) {
  const { t, i18n } = useTranslation();
  const entries = useTrainingEntries(id);
  const timeZone = shopTimeZone();
  const fields = useMemo(() => {
    const when = new Intl.DateTimeFormat(i18n.language, { hour: '2-digit', minute: '2-digit', timeZone });
    const byId = new Map((entries.data ?? []).map((entry) => [entry.id, entry]));
    return journalFields(t, (iso) => when.format(new Date(iso)), byId, NO_RELATED);
  }, [t, i18n.language, timeZone, entries.data]);
  const grouping = useMemo(() => journalDayGrouping(i18n.language, timeZone), [i18n.language, timeZone]);
  if (entries.isError) {
    return (
      <Callout tone="error" testId="training-journal-entries-failed">
        {t('training_journal.entries_failed')}
      </Callout>
    );
  }
  return (
    <div className="tv-training-journal__entries">
      <DataTable
        label={t('training_journal.entries_title')}
        fields={fields}
        rows={entries.data ?? []}
        rowKey={entryKey}
        rowTestId="training-journal-row"
        // Read-only: a training entry opens no drawer.
        onOpen={() => undefined}
        prefs={null}
        grouping={grouping}
        loading={!entries.data}
        empty={<Text tone="muted">{t('training_journal.entries_empty')}</Text>}
      />
    </div>
  );
}

type Run = { state: 'idle' } | { state: 'loading' } | { state: 'done'; result: VerifyResult } | { state: 'error' };

function TwinVerification({ id }: { id: string }) {
  const { t } = useTranslation();
  const [run, setRun] = useState<Run>({ state: 'idle' });
  const launch = async () => {
    setRun({ state: 'loading' });
    try {
      setRun({ state: 'done', result: await verifyTrainingJournal(id) });
    } catch {
      setRun({ state: 'error' });
    }
  };
  return (
    <VStack gap="sm">
      <HStack gap="sm" align="center">
        <Button variant="outline" onClick={() => void launch()} disabled={run.state === 'loading'} testId="training-journal-verify">
          {run.state === 'loading' ? t('journal.verify_running') : t('training_journal.verify')}
        </Button>
      </HStack>
      {run.state === 'error' && (
        <Callout tone="error" testId="training-journal-verify-error">
          {t('journal.verify_error')}
        </Callout>
      )}
      {/* A twin's tills are the shop's: where its chain breaks would read as the shop's own journal. */}
      {run.state === 'done' && <VerdictView result={run.result} withPlace={false} />}
    </VStack>
  );
}

function TwinExports({ id }: { id: string }) {
  const { t } = useTranslation();
  const period = useArchivePeriod((today) => ({ start: `${today.slice(0, 8)}01`, end: today }));
  const list = useTrainingExports(id, true);
  const { creating, failed, run: exportPeriod } = useArchiveCreation(() => createTrainingExport(id, { period_start: period.start, period_end: period.end }), useAdoptTrainingExport(id));

  return (
    <VStack gap="sm">
      <Text as="h3" weight="semibold">
        {t('training_journal.export_title')}
      </Text>
      <div className="tv-training-journal__period">
        <PeriodFields period={period} startLabel={t('training_journal.start')} endLabel={t('training_journal.end')} testId="training-export" />
        <Button disabled={creating || !periodUpToTodayValid(period)} onClick={() => void exportPeriod()} testId="training-export">
          {t('training_journal.export')}
        </Button>
      </div>
      {failed && (
        <Callout tone="error" testId="training-export-failed">
          {t('training_journal.export_failed')}
        </Callout>
      )}
      {list.isPending && <Spinner />}
      {list.isError && (
        <Callout tone="error" testId="training-exports-failed">
          {t('training_journal.exports_failed')}
        </Callout>
      )}
      {list.data && list.data.rows.length === 0 && <Text tone="muted">{t('training_journal.exports_empty')}</Text>}
      {list.data && list.data.rows.length > 0 && (
        <ul className="tv-training-journal__exports" data-testid="training-exports">
          {list.data.rows.map((row) => (
            <ExportRow key={row.id} twinId={id} row={row} />
          ))}
        </ul>
      )}
    </VStack>
  );
}

function ExportRow({ twinId, row }: { twinId: string; row: ArchiveExportRow }) {
  const { t, i18n } = useTranslation();
  const name = trainingArchiveFileName(row);
  const download = () => downloadArchive(() => trainingExportAddress(twinId, row.id), name, t, t('training_journal.download_failed'));
  return (
    <li className="tv-training-journal__export" data-testid="training-export-row">
      <Text weight="medium">{t('training_journal.row_days', { from: dayInFigures(row.first_day, i18n.language), to: dayInFigures(row.last_day, i18n.language) })}</Text>
      <Badge tone={STATUS_TONE[row.status]}>{t(`training_journal.status_${row.status}`)}</Badge>
      <span>
        {row.status === 'ready' && (
          <Button size="sm" variant="outline" onClick={() => void download()} testId="training-export-download">
            {t('training_journal.download')}
          </Button>
        )}
      </span>
    </li>
  );
}

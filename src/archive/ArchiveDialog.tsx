import { ARCHIVE_EXPORTS_PAGE_SIZE, archiveFileName, type ArchiveExportRow } from '@tarvo/caisse-core';
import { Send } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { openAccountantSend } from '../accountant';
import { Badge, Button, Callout, Dialog, HStack, Icon, PeriodFields, periodUpToTodayValid, Spinner, Text, VStack, type BadgeTone } from '../components';
import { useEmailAvailable } from '../email/use-email-available.ts';
import { dayInFigures } from '../i18n/dates.ts';
import { PageButtons } from '../list-view/PageButtons';
import { closureNumberText } from '../closures/closure-texts.ts';
import { archiveDownloadAddress, createArchiveExport, useAdoptNewArchive, useArchiveExports } from './archive.api.ts';
import { downloadArchive } from './archive-download.ts';
import { useArchiveCreation } from './use-archive-creation.ts';
import { useArchivePeriod } from './use-archive-period.ts';
import './archive.css';

const STATUS_TONE: Record<ArchiveExportRow['status'], BadgeTone> = { pending: 'info', ready: 'success', failed: 'danger' };

/**
 * Signed archives of the journal and closures, for an inspection: one made for two days, and the
 * recent ones with their downloads and sends to the accountant.
 */
export function ArchiveDialog({ days, onClose }: { days: { from: string; to: string } | null; onClose: () => void }) {
  const { t } = useTranslation();
  const period = useArchivePeriod((today) => ({ start: days?.from ?? today, end: days?.to ?? today }));
  const [page, setPage] = useState(1);
  const list = useArchiveExports(page);
  const adopt = useAdoptNewArchive();
  const { creating, failed, run: exportArchive } = useArchiveCreation(
    () => createArchiveExport({ period_start: period.start, period_end: period.end }),
    (row) => {
      adopt(row);
      setPage(1);
    },
  );

  const total = list.data?.total ?? 0;
  const pages = Math.max(1, Math.ceil(total / ARCHIVE_EXPORTS_PAGE_SIZE));

  return (
    <Dialog
      open
      width={820}
      onClose={onClose}
      title={t('archive.title')}
      subtitle={t('archive.subtitle')}
      testId="archive-dialog"
      footer={
        <HStack gap="sm" justify="flex-end">
          <Button variant="ghost" onClick={onClose} testId="archive-close">
            {t('archive.close')}
          </Button>
        </HStack>
      }
    >
      <VStack gap="md">
        <div className="tv-archive__period">
          <PeriodFields period={period} startLabel={t('archive.start')} endLabel={t('archive.end')} testId="archive" />
          <Button disabled={creating || !periodUpToTodayValid(period)} onClick={() => void exportArchive()} testId="archive-export">
            {t('archive.export')}
          </Button>
          <Text size="caption" tone="muted">
            {t('archive.format')}
          </Text>
        </div>
        {failed && (
          <Callout tone="error" testId="archive-export-failed">
            {t('archive.export_failed')}
          </Callout>
        )}
        <div className="tv-archive__heading">
          <Text as="h3" weight="semibold">
            {t('archive.recent')}
          </Text>
          {total > ARCHIVE_EXPORTS_PAGE_SIZE && (
            <PageButtons
              page={page}
              pages={pages}
              onPage={setPage}
              texts={{ previous: t('archive.previous'), next: t('archive.next'), page: t('archive.page', { page, pages }) }}
              testId="archive"
            />
          )}
        </div>
        {list.isPending && <Spinner />}
        {list.isError && !list.data && (
          <Callout tone="error" testId="archive-list-failed">
            {t('archive.list_failed')}
          </Callout>
        )}
        {list.data && list.data.rows.length === 0 && <Text tone="muted">{t('archive.empty')}</Text>}
        {list.data && list.data.rows.length > 0 && (
          <ul className="tv-archive__rows" data-testid="archive-rows">
            {list.data.rows.map((row) => (
              <ArchiveRowView key={row.id} row={row} />
            ))}
          </ul>
        )}
      </VStack>
    </Dialog>
  );
}

function ArchiveRowView({ row }: { row: ArchiveExportRow }) {
  const { t, i18n } = useTranslation();
  const sendOffered = useEmailAvailable();
  const name = archiveFileName(row);
  const origin = row.closure
    ? `${t('archive.origin_automatic')} · ${t(`archive.origin_${row.closure.period_type}`, { number: closureNumberText(row.closure.closure_number) })}`
    : t('archive.origin_manual');
  const download = () => downloadArchive(() => archiveDownloadAddress(row.id), name, t, t('archive.download_failed'));
  return (
    <li className="tv-archive__row" data-testid="archive-row">
      <VStack gap="xs">
        <Text weight="medium">{t('archive.row_days', { from: dayInFigures(row.first_day, i18n.language), to: dayInFigures(row.last_day, i18n.language) })}</Text>
        <Text size="caption" tone="muted">
          {origin}
        </Text>
      </VStack>
      <Badge tone={STATUS_TONE[row.status]} testId="archive-status">
        {t(`archive.status_${row.status}`)}
      </Badge>
      <HStack gap="sm" justify="flex-end">
        {row.status === 'ready' && (
          <Button size="sm" variant="outline" onClick={() => void download()} testId="archive-download">
            {t('archive.download')}
          </Button>
        )}
        {row.status === 'ready' && sendOffered && (
          <Button size="sm" variant="ghost" onClick={() => openAccountantSend({ file: { source: 'archive', source_id: row.id } })} testId="archive-send">
            <Icon icon={Send} />
            {t('accountant_send.button')}
          </Button>
        )}
      </HStack>
    </li>
  );
}

import { useQueryClient } from '@tanstack/react-query';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { openAccountantSend } from '../accountant';
import { Badge, Button, Callout, Dialog, HStack, Spinner, Text, VStack, pushToast } from '../components';
import { downloadFromUrl } from '../documents/document.service.ts';
import { downloadNoticeKey } from '../documents/use-download-notice.ts';
import { useEmailAvailable } from '../email/use-email-available.ts';
import { shopTimeZone } from '../money';
import { useSession } from '../services/session.service.ts';
import {
  createDocumentExport, documentExportDownload, EXPORT_PAGE_SIZE, exportPagesKey, exportPollInterval, showCreatedJob, useExportBase, useExportJobs, useExportPreview, type ExportJob,
} from './document-export.api.ts';
import { isNarrowed, type ExportFilter } from './export-filter.ts';
import { DOCUMENT_EXPORT_KINDS, type DocumentExportKind } from './export-kinds.ts';
import { createErrorKey, periodText } from './export-texts.ts';
import { ExportJobRow } from './ExportJobRow';
import './document-export.css';

const messageOf = (error: unknown) => (error instanceof Error ? error.message : '');

/** The export of a list's documents as one ZIP: how many, the job, and the recent jobs to download. */
export function DocumentExportDialog({ kind, filter, onClose }: { kind: DocumentExportKind; filter: ExportFilter; onClose(): void }) {
  const { t, i18n } = useTranslation();
  const spec = DOCUMENT_EXPORT_KINDS[kind];
  const client = useQueryClient();
  const { token } = useSession();
  const base = useExportBase(kind);
  const preview = useExportPreview(kind, base, filter);
  const [page, setPage] = useState(1);
  const jobs = useExportJobs(kind, base, page);
  const sendOffered = useEmailAvailable();
  const [creating, setCreating] = useState(false);
  const creatingNow = useRef(false);
  const [createError, setCreateError] = useState<string | null>(null);
  const downloadingNow = useRef(false);
  const [downloading, setDownloading] = useState(false);
  const [downloadError, setDownloadError] = useState<string | null>(null);

  const formatted = (count: number) => new Intl.NumberFormat(i18n.language).format(count);
  const count = preview.data?.count ?? 0;
  const exportable = preview.isSuccess && count > 0 && !preview.data.over_cap;

  const create = async () => {
    if (!base || !exportable || creatingNow.current) return;
    creatingNow.current = true;
    setCreating(true);
    setCreateError(null);
    try {
      const job = await createDocumentExport(kind, base, filter);
      setPage(1);
      await showCreatedJob(client, exportPagesKey(token, kind), job);
    } catch (error) {
      setCreateError(t(createErrorKey(messageOf(error))));
    } finally {
      creatingNow.current = false;
      setCreating(false);
    }
  };

  const download = async (job: ExportJob) => {
    if (!base || downloadingNow.current) return;
    downloadingNow.current = true;
    setDownloading(true);
    setDownloadError(null);
    try {
      const { url, filename } = await documentExportDownload(base, job.id);
      pushToast({ message: t(downloadNoticeKey(await downloadFromUrl(url, filename)), { filename }), testId: 'download-toast' });
    } catch (error) {
      const notReady = messageOf(error).includes('EXPORT_NOT_READY');
      setDownloadError(t(notReady ? 'document_export.error_not_ready' : 'document_export.error_download'));
      if (notReady) void jobs.refetch();
    } finally {
      downloadingNow.current = false;
      setDownloading(false);
    }
  };

  const rows = jobs.data?.rows ?? [];
  const pages = Math.max(1, Math.ceil((jobs.data?.total ?? 0) / EXPORT_PAGE_SIZE));
  const polling = exportPollInterval(rows, Date.now()) !== false;

  return (
    <Dialog
      open
      width={640}
      onClose={onClose}
      title={t(spec.title)}
      subtitle={t(spec.subtitle)}
      testId="document-export"
      footer={
        <HStack gap="sm" justify="flex-end">
          <Button variant="ghost" onClick={onClose}>
            {t('document_export.close')}
          </Button>
          <Button disabled={!exportable || creating} onClick={() => void create()} testId="document-export-confirm">
            {creating ? t('document_export.preparing') : t('document_export.confirm')}
          </Button>
        </HStack>
      }
    >
      <VStack gap="md">
        <VStack gap="xs">
          <div data-testid="document-export-scope">
            {preview.isPending ? (
              <HStack gap="sm" align="center">
                <Spinner size="sm" />
                <Text tone="muted">{t('document_export.counting')}</Text>
              </HStack>
            ) : preview.isError ? (
              <Callout tone="error">{t('document_export.preview_failed')}</Callout>
            ) : count === 0 ? (
              <Text weight="semibold">{t('document_export.scope_nothing')}</Text>
            ) : (
              <Text weight="semibold">{t(preview.data.over_cap ? 'document_export.scope_over' : 'document_export.scope_count', { count, formatted: formatted(count) })}</Text>
            )}
          </div>
          {preview.data?.over_cap && (
            <Callout tone="warning" testId="document-export-over-cap">
              {t('document_export.over_cap', { max: formatted(preview.data.max) })}
            </Callout>
          )}
          <HStack gap="sm" align="center" wrap>
            <Text tone="muted" size="caption">
              <span data-testid="document-export-period">{periodText(t, filter.from, filter.to, i18n.language, shopTimeZone())}</span>
            </Text>
            {isNarrowed(filter) && <Badge tone="brand">{t('document_export.scope_filtered')}</Badge>}
          </HStack>
        </VStack>
        <VStack gap="xs">
          <Text size="caption">{t(spec.contents)}</Text>
          <Text size="caption" tone="muted">
            {t(spec.privacy)}
          </Text>
        </VStack>
        {createError && (
          <Callout tone="error" testId="document-export-error">
            {createError}
          </Callout>
        )}
        <VStack gap="xs">
          <Text weight="semibold">{t('document_export.recent')}</Text>
          {polling && (
            <Text size="caption" tone="muted">
              {t('document_export.pending_note')}
            </Text>
          )}
          {downloadError && (
            <Callout tone="error" testId="document-export-download-error">
              {downloadError}
            </Callout>
          )}
          {jobs.isError && <Callout tone="error">{t('document_export.list_failed')}</Callout>}
          {jobs.isSuccess && rows.length === 0 && (
            <Text size="caption" tone="muted">
              {t('document_export.recent_empty')}
            </Text>
          )}
          <ul className="tv-document-export__jobs">
            {rows.map((job) => (
              <ExportJobRow
                key={job.id}
                job={job}
                spec={spec}
                downloading={downloading}
                onDownload={(chosen) => void download(chosen)}
                onSend={sendOffered ? (chosen) => openAccountantSend({ file: { source: kind, source_id: chosen.id } }) : null}
              />
            ))}
          </ul>
          {pages > 1 && (
            <HStack gap="sm" align="center" justify="end">
              <Button variant="secondary" size="sm" disabled={page <= 1} onClick={() => setPage(page - 1)} testId="document-export-previous">
                {t('document_export.page_previous')}
              </Button>
              <Text tone="muted">{t('document_export.page_of', { page, pages })}</Text>
              <Button variant="secondary" size="sm" disabled={page >= pages} onClick={() => setPage(page + 1)} testId="document-export-next">
                {t('document_export.page_next')}
              </Button>
            </HStack>
          )}
        </VStack>
      </VStack>
    </Dialog>
  );
}

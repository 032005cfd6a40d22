import { useTranslation } from 'react-i18next';
import { Badge, Button, HStack, Text, VStack, type BadgeTone } from '../components';
import { shopTimeZone } from '../money';
import type { ExportJob, ExportJobStatus } from './document-export.api.ts';
import type { DocumentExportKindSpec } from './export-kinds.ts';
import { periodText, requestedText, untilText } from './export-texts.ts';

const STATUS_TONE: Readonly<Record<ExportJobStatus, BadgeTone>> = { pending: 'info', ready: 'success', failed: 'danger', expired: 'neutral' };

interface ExportJobRowProps {
  job: ExportJob;
  spec: DocumentExportKindSpec;
  /** Another download runs: this one waits. */
  downloading: boolean;
  onDownload(job: ExportJob): void;
  /** The accountant send of a ready job, when the user may e-mail documents. */
  onSend: ((job: ExportJob) => void) | null;
}

/** One recent job: its period, state and facts, and what a ready one offers. */
export function ExportJobRow({ job, spec, downloading, onDownload, onSend }: ExportJobRowProps) {
  const { t, i18n } = useTranslation();
  const language = i18n.language;
  const timeZone = shopTimeZone();
  const ready = job.status === 'ready';
  const formatted = (count: number) => new Intl.NumberFormat(language).format(count);
  const facts = [
    t('document_export.row_requested', { when: requestedText(job.created_at, language, timeZone) }),
    ...(ready ? [t(spec.count, { count: job.included_count, formatted: formatted(job.included_count) })] : []),
    ...(ready && job.expires_at ? [t('document_export.row_until', { date: untilText(job.expires_at, language, timeZone) })] : []),
  ];
  const hint = job.status === 'failed' || job.status === 'expired' ? t(`document_export.hint_${job.status}`, { button: t('document_export.confirm') }) : null;

  return (
    <li className="tv-document-export__job" data-testid="document-export-job" data-status={job.status}>
      <div className="tv-document-export__job-facts">
        <VStack gap="xs">
          <HStack gap="sm" align="center" wrap>
            <Text weight="semibold">{periodText(t, job.from, job.to, language, timeZone)}</Text>
            <Badge tone={STATUS_TONE[job.status]} testId="document-export-job-status">
              {t(`document_export.status_${job.status}`)}
            </Badge>
            {job.filtered && <Badge tone="brand">{t('document_export.row_filtered')}</Badge>}
          </HStack>
          <Text size="caption" tone="muted">
            {facts.join(' · ')}
          </Text>
          {ready && job.skipped_count > 0 && (
            <Text size="caption" tone="warning">
              {t(spec.skipped, { count: job.skipped_count, formatted: formatted(job.skipped_count) })}
            </Text>
          )}
          {hint && (
            <Text size="caption" tone="muted">
              {hint}
            </Text>
          )}
        </VStack>
      </div>
      {ready && (
        <div className="tv-document-export__job-actions">
          <HStack gap="xs" align="center">
            {onSend && (
              <Button variant="ghost" size="sm" onClick={() => onSend(job)} testId="document-export-send">
                {t('accountant_send.button')}
              </Button>
            )}
            <Button variant="secondary" size="sm" disabled={downloading} onClick={() => onDownload(job)} testId="document-export-download">
              {t('document_export.download')}
            </Button>
          </HStack>
        </div>
      )}
    </li>
  );
}

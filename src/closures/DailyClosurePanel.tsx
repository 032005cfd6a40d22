import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, HStack, Text, VStack } from '../components';
import { longDay } from '../i18n/dates.ts';
import { formatMoney } from '../money';
import type { ClosureTarget } from '../printing/flows/closure-print.ts';
import { closeBlock, useCloseAction } from './close-action.ts';
import { CloseConfirmDialog } from './CloseConfirmDialog';
import { closureNumberText } from './closure-texts.ts';
import { useClosureList, useClosurePreview } from './closures.api.ts';
import { useRate } from './format.ts';
import { previewLines } from './preview-lines.ts';
import { ReportActions } from './ReportActions';
import './closures.css';

interface Props {
  onOpenReport: (target: ClosureTarget) => void;
  onOpenAll: () => void;
}

const ALL_DAYS = { days: null, closer: null };

/** The journal rail's daily closure: what the next Z would seal, and the close itself (with `can_close_z`). */
export function DailyClosurePanel({ onOpenReport, onOpenAll }: Props) {
  const { t, i18n } = useTranslation();
  const rate = useRate();
  const preview = useClosurePreview('daily');
  const list = useClosureList('daily', ALL_DAYS);
  const action = useCloseAction('daily');
  const [confirming, setConfirming] = useState(false);
  const block = closeBlock({ state: action.state, loading: preview.isPending, failed: preview.isError, preview: preview.data });
  const last = list.data?.rows[0] ?? null;
  const lastTarget: ClosureTarget | null = last ? { kind: 'sealed', periodType: 'daily', closureNumber: last.closure_number } : null;

  const confirm = async () => {
    setConfirming(false);
    await action.close();
  };

  return (
    <section className="tv-closure-panel" data-testid="daily-closure-panel" aria-label={t('journal.z_panel_title')}>
      <VStack gap="xs">
        <Text weight="semibold">{t('journal.z_panel_title')}</Text>
        <Text size="caption" tone="muted">
          {longDay(new Date(), i18n.language)} · {t('journal.z_all_tills')}
        </Text>
      </VStack>
      {preview.isError && <Callout tone="error">{preview.error.message}</Callout>}
      {preview.data && (
        <dl className="tv-closure-panel__lines">
          <div className="tv-closure-panel__line">
            <dt>{t('journal.z_next')}</dt>
            <dd data-testid="daily-closure-next">n° {closureNumberText(preview.data.closure_number)}</dd>
          </div>
          {previewLines(preview.data, rate).map((line) => (
            <div key={line.id} className={`tv-closure-panel__line${'sub' in line && line.sub ? ' tv-closure-panel__line--sub' : ''}`}>
              <dt>{'text' in line ? line.text : t(line.key, { ...('values' in line ? line.values : {}), defaultValue: line.id.replace(/^method:/, '') })}</dt>
              <dd>{'count' in line ? line.count : formatMoney(line.cents)}</dd>
            </div>
          ))}
          <div className="tv-closure-panel__line tv-closure-panel__line--total">
            <dt title={t('journal.z_grand_total_hint')}>{t('journal.z_grand_total')}</dt>
            <dd>{formatMoney(preview.data.perpetual_total_ttc_cents)}</dd>
          </div>
        </dl>
      )}
      {block === 'nothing' && action.state !== 'done' && <Text tone="muted">{t('journal.z_nothing')}</Text>}
      <Button variant="primary" disabled={block !== null} onClick={() => setConfirming(true)} testId="daily-closure-close">
        {action.state === 'loading' ? t('journal.z_closing') : action.state === 'done' ? t('journal.z_closed') : t('journal.z_close')}
      </Button>
      {action.state === 'error' && <Callout tone="error">{t('journal.z_close_error')}</Callout>}
      {last && lastTarget && (
        <VStack gap="xs">
          <Text size="caption" tone="muted">
            {t('journal.z_last')}
          </Text>
          <HStack gap="sm" wrap>
            <Button variant="link" onClick={() => onOpenReport(lastTarget)} testId="daily-closure-last">
              {t('closures.number_daily', { number: closureNumberText(last.closure_number) })}
            </Button>
            <ReportActions target={lastTarget} />
          </HStack>
        </VStack>
      )}
      <HStack gap="sm" wrap>
        <Button variant="outline" size="sm" onClick={() => onOpenReport({ kind: 'live' })} testId="daily-closure-live">
          {t('journal.z_live')}
        </Button>
        <Button variant="ghost" size="sm" onClick={onOpenAll} testId="daily-closure-all">
          {t('journal.z_all')}
        </Button>
      </HStack>
      {preview.data && (
        <CloseConfirmDialog
          open={confirming}
          title={t('journal.z_confirm_title')}
          numberKey="journal.z_confirm_number"
          preview={preview.data}
          busy={action.state === 'loading'}
          onCancel={() => setConfirming(false)}
          onConfirm={() => void confirm()}
        />
      )}
    </section>
  );
}

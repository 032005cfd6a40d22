import type { SegmentChannel, SegmentPreview } from '@tarvo/caisse-core';
import { useTranslation } from 'react-i18next';
import { Badge, Button, Callout, Switch, Text } from '../components';
import { formatNumber } from '../money/money.ts';
import type { DraftState } from './draft.ts';
import type { LiveCount } from './live-count.ts';

const CHANNELS: readonly SegmentChannel[] = ['email', 'sms'];

const PANEL_TEXT: Record<Exclude<DraftState, 'ready'>, string> = {
  empty: 'segments.panel_empty',
  incomplete: 'segments.panel_incomplete',
  unavailable: 'segments.panel_unavailable',
};

/** The parts of a channel left out, as "Non inclus : …", or null when none is. */
function leftOutText(t: (key: string, options?: Record<string, unknown>) => string, preview: SegmentPreview, channel: SegmentChannel): string | null {
  const reach = preview[channel];
  const left = reach.left_out as Record<string, number>;
  const parts = (['refused', 'never_asked', 'existing', 'missing'] as const)
    .map((part) => [part, left[`${channel}_${part}`] ?? 0] as const)
    .filter(([, count]) => count > 0)
    .map(([part, count]) => t(`segments.left_out_${part === 'missing' ? `missing_${channel}` : part}`, { formatted: formatNumber(count) }));
  return parts.length > 0 ? t('segments.left_out', { parts: parts.join(', ') }) : null;
}

interface ResultsPanelProps {
  state: DraftState;
  count: LiveCount;
  includeExisting: boolean;
  onIncludeExisting(include: boolean): void;
  exporting: SegmentChannel | null;
  exportFailure: string | null;
  onExport(channel: SegmentChannel): void;
}

/** Who the draft picks: the count, the reach per channel, a sample, and the contact exports. */
export function ResultsPanel({ state, count, includeExisting, onIncludeExisting, exporting, exportFailure, onExport }: ResultsPanelProps) {
  const { t } = useTranslation();
  const blocked = state !== 'ready' || count.unavailable !== null;
  const preview = blocked ? null : count.preview;
  const primary = preview ? (CHANNELS.find((channel) => preview[channel].reachable > 0) ?? null) : null;

  return (
    <section className="tv-segments__results" aria-label={t('segments.results_title')} data-testid="segment-results">
      {state !== 'ready' ? (
        <Text tone="muted">{t(PANEL_TEXT[state])}</Text>
      ) : count.unavailable ? (
        <Text tone="muted">{t('segments.panel_unavailable')}</Text>
      ) : null}
      {!blocked && count.failed && <Callout tone="error" testId="segment-count-failed">{t('segments.count_failed')}</Callout>}
      {preview && (
        <div className={count.counting ? 'tv-segments__figures tv-segments__figures--stale' : 'tv-segments__figures'} data-testid="segment-figures" aria-busy={count.counting}>
          <div className="tv-segments__matching">
            <Text size="title" weight="bold">{t('segments.matching_count', { formatted: formatNumber(preview.matching) })}</Text>
            <Text tone="muted">{t('segments.matching_label')}</Text>
          </div>
          {CHANNELS.map((channel) => {
            const reach = preview[channel];
            const leftOut = leftOutText(t, preview, channel);
            return (
              <div key={channel} className="tv-segments__channel" data-testid={`segment-reach-${channel}`}>
                <Text weight="semibold">{t(`segments.channel_${channel}`)}</Text>
                <Text>{t('segments.reachable', { formatted: formatNumber(reach.reachable) })}</Text>
                {reach.never_asked_included > 0 && <Text size="caption">{t('segments.never_asked_included', { formatted: formatNumber(reach.never_asked_included) })}</Text>}
                {leftOut && <Text size="caption" tone="muted">{leftOut}</Text>}
              </div>
            );
          })}
          <div className="tv-segments__option">
            <div className="tv-segments__switch">
              <Switch checked={includeExisting} onChange={onIncludeExisting} label={t('segments.include_existing')} testId="segment-include-existing" />
              <Text size="caption">{t('segments.include_existing')}</Text>
            </div>
            {includeExisting && <Callout tone="warning">{t('segments.include_warning')}</Callout>}
          </div>
          <div className="tv-segments__exports">
            {CHANNELS.map((channel) => (
              <Button
                key={channel}
                size="sm"
                variant={channel === primary ? 'primary' : 'secondary'}
                disabled={preview[channel].reachable === 0 || exporting !== null}
                onClick={() => onExport(channel)}
                testId={`segment-export-${channel}`}
              >
                {t(`segments.export_${channel}`, { formatted: formatNumber(preview[channel].reachable) })}
              </Button>
            ))}
            {primary === null && <Text size="caption" tone="muted">{t(preview.matching === 0 ? 'segments.nobody_matching' : 'segments.nobody_consenting')}</Text>}
            <Text size="caption" tone="muted">{t('segments.export_note')}</Text>
            {exportFailure && <Callout tone="error" testId="segment-export-failed">{exportFailure}</Callout>}
          </div>
          {preview.sample.length > 0 && (
            <div className="tv-segments__sample" data-testid="segment-sample">
              <Text weight="semibold">{t('segments.sample_title')}</Text>
              <ul>
                {preview.sample.map((customer) => (
                  <li key={customer.id}>
                    <Text>{customer.name || '—'}</Text>
                    <Text size="caption" tone="muted">{customer.email ?? customer.phone ?? ''}</Text>
                    {customer.reaches_email && <Badge tone="success">{t('segments.channel_email')}</Badge>}
                    {customer.reaches_sms && <Badge tone="success">{t('segments.channel_sms')}</Badge>}
                  </li>
                ))}
              </ul>
            </div>
          )}
        </div>
      )}
    </section>
  );
}

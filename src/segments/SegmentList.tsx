import { validateSegmentDefinition } from '@tarvo/caisse-core';
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Button, Callout, Spinner, Text } from '../components';
import { formatNumber } from '../money/money.ts';
import { useNavigation } from '../shell/navigation-state';
import { useSegmentCounts, useSegments, type SavedSegment } from './segments.api.ts';
import { TemplateCards } from './TemplateCards';

/** Unavailable as the service says (it knows what it can count), else as the core's validator reads it. */
const hasUnavailable = (segment: SavedSegment) =>
  (segment.unavailable ?? validateSegmentDefinition(segment.definition).unavailable).length > 0;

/** The shop's segments with their counts; an empty list offers the templates. */
export function SegmentList() {
  const { t, i18n } = useTranslation();
  const { navigate } = useNavigation();
  const segments = useSegments();
  const counts = useSegmentCounts();
  const day = useMemo(() => new Intl.DateTimeFormat(i18n.language, { dateStyle: 'short' }), [i18n.language]);
  const items = segments.data?.items ?? [];
  const open = (segmentId: string) => navigate({ screen: 'clients', view: 'segment', segmentId });

  return (
    <div className="tv-page" data-testid="segments-list">
      <div className="tv-filter-bar tv-segments__head">
        <Button size="sm" variant="ghost" onClick={() => navigate({ screen: 'clients', view: 'liste' })} testId="segments-back">
          {t('segments.back_customers')}
        </Button>
        <Text as="h1" size="section" weight="semibold">{t('segments.title')}</Text>
        <div className="tv-segments__head-actions">
          <Button size="sm" onClick={() => navigate({ screen: 'clients', view: 'segment_new' })} testId="segments-new">
            {t('segments.new')}
          </Button>
        </div>
      </div>
      {segments.isError && <Callout tone="error">{t('segments.list_failed')}</Callout>}
      {segments.isPending ? (
        <Spinner />
      ) : items.length === 0 ? (
        <div className="tv-segments__empty" data-testid="segments-empty">
          <Text tone="muted">{t('segments.empty')}</Text>
          <TemplateCards onPick={(template) => navigate({ screen: 'clients', view: 'segment_new', template })} />
        </div>
      ) : (
        <table className="tv-segments__table">
          <thead>
            <tr>
              <th>{t('segments.col_name')}</th>
              <th className="tv-segments__number">{t('segments.col_count')}</th>
              <th>{t('segments.col_updated')}</th>
              <th aria-label={t('segments.edit')} />
            </tr>
          </thead>
          <tbody>
            {items.map((segment) => {
              const count = counts.data?.counts[segment.id];
              return (
                <tr key={segment.id} data-testid="segment-row">
                  <td>
                    <div className="tv-segments__name">
                      <Text weight="semibold">{segment.name}</Text>
                      {hasUnavailable(segment) && (
                        <Badge tone="warning" testId="segment-unavailable">{t('segments.unavailable_mark')}</Badge>
                      )}
                    </div>
                  </td>
                  <td className="tv-segments__number">{typeof count === 'number' ? formatNumber(count) : '—'}</td>
                  <td>{day.format(new Date(segment.updated_at))}</td>
                  <td className="tv-segments__row-action">
                    <Button size="sm" variant="secondary" onClick={() => open(segment.id)} testId="segment-edit">
                      {t('segments.edit')}
                    </Button>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
    </div>
  );
}

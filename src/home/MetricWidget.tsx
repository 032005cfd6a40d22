import type { WidgetDef } from '@tarvo/caisse-core';
import { useTranslation } from 'react-i18next';
import { presetPeriod } from '../list-view/period.ts';
import { formatMoney, formatNumber, shopTimeZone } from '../money';
import { averageBasket, variation, variationText } from '../statistics/stats-figures.ts';
import { comparisonWindow } from '../statistics/stats-period.ts';
import { summaryCall, useStatsPair, type StatsSummary } from '../statistics/stats.service.ts';

type Metric = Extract<WidgetDef, { kind: 'metric' }>;

const measured = (summary: StatsSummary, measure: Metric['measure']) =>
  measure === 'revenue' ? summary.revenue_ttc_cents : measure === 'tickets' ? summary.ticket_count : averageBasket(summary.counter_ttc_cents, summary.ticket_count);

/** One figure of the shop over its window, with its variation against the compared one. */
export function MetricWidget({ def }: { def: Metric }) {
  const { t, i18n } = useTranslation();
  const window = presetPeriod(def.window, new Date(), shopTimeZone());
  const compared = def.compare === 'none' ? null : comparisonWindow(window, def.window, def.compare);
  const figures = useStatsPair(summaryCall, window, compared);
  const value = figures.current.data && measured(figures.current.data, def.measure);
  const before = figures.comparison?.data && measured(figures.comparison.data, def.measure);
  const change = value !== undefined && before !== undefined ? variation(value, before) : null;
  return (
    <div className="tv-home__widget" data-testid={`today-metric-${def.measure}`}>
      <span className="tv-home__widget-label">{t(`accueil.metric_${def.measure}`)}</span>
      <span className="tv-home__muted">{t(`accueil.window_${def.window.replace('-', '_')}`)}</span>
      <span className="tv-home__widget-value">{value === undefined ? '—' : def.measure === 'tickets' ? formatNumber(value) : formatMoney(value)}</span>
      {change && <span className={change.rising ? 'tv-home__rise' : 'tv-home__fall'}>{variationText(change, i18n.language)}</span>}
    </div>
  );
}

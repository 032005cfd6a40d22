import type { ReactNode } from 'react';
import { BreakdownChapter } from './BreakdownChapter';
import { Chapter } from './Chapter';
import { LeakageChapter } from './LeakageChapter';
import { PaymentsChapter } from './PaymentsChapter';
import { Reconciliation } from './Reconciliation';
import { TrafficChapter } from './TrafficChapter';
import { TeamChapter } from './TeamChapter';
import { useTranslation } from 'react-i18next';
import { Callout, Segmented, Spinner } from '../components';
import { formatMoney, formatNumber, formatPercentage, shopTimeZone } from '../money';
import { usePermissions } from '../permissions/use-permissions.ts';
import { bucketAmounts, canDrill, keyFigures, windowOfAnswer, type Basis } from './counter-figures.ts';
import { comparisonOf, drill, unitOf, type StatsControls } from './stats-controls.ts';
import { variation, variationText } from './stats-figures.ts';
import { buckets, offeredUnits, type Bucket } from './stats-period.ts';
import type { StatsReading, StatsSummary } from './stats.service.ts';

function VariationMark({ value, comparison }: { value: number; comparison: number | undefined }) {
  const { i18n } = useTranslation();
  const change = comparison === undefined ? null : variation(value, comparison);
  if (change === null) return null;
  return (
    <span className={change.rising ? 'tv-stats__rise' : 'tv-stats__fall'} data-testid="stats-variation">
      {variationText(change, i18n.language)}
    </span>
  );
}

function Kpi({ label, value, comparison, detail, testId }: { label: string; value: number; comparison: number | undefined; detail?: ReactNode; testId: string; }) {
  return (
    <div className="tv-stats__kpi" data-testid={testId}>
      <span className="tv-stats__kpi-label">{label}</span>
      <span className="tv-stats__kpi-value">{testId === 'kpi-tickets' ? formatNumber(value) : formatMoney(value)}</span>
      <VariationMark value={value} comparison={comparison} />
      {detail && <span className="tv-stats__muted">{detail}</span>}
    </div>
  );
}

function KeyFigures({ summary, compared, basis }: { summary: StatsSummary; compared: StatsSummary | undefined; basis: Basis }) {
  const { t } = useTranslation();
  const seesCosts = usePermissions().has('can_view_purchase_prices');
  const figures = keyFigures(summary, basis);
  const before = compared ? keyFigures(compared, basis) : undefined;
  return (
    <div className="tv-stats__kpis">
      <Kpi
        testId="kpi-revenue"
        label={t('stats.kpi_revenue_label', { basis: t(basis === 'ttc' ? 'stats.basis_ttc' : 'stats.basis_ht') })}
        value={figures.revenue}
        comparison={before?.revenue}
        detail={t('stats.kpi_revenue_parts', { counter: formatMoney(figures.counter), online: formatMoney(figures.online) })}
      />
      <Kpi testId="kpi-tickets" label={t('stats.kpi_tickets_label')} value={figures.tickets} comparison={before?.tickets} />
      <Kpi testId="kpi-basket" label={t('stats.kpi_avg_basket_label')} value={figures.averageBasket} comparison={before?.averageBasket} />
      {seesCosts && figures.margin !== null && (
        <Kpi
          testId="kpi-margin"
          label={t('stats.kpi_margin_label')}
          value={figures.margin}
          comparison={before?.margin ?? undefined}
          detail={t('stats.margin_coverage', { share: formatPercentage(figures.marginCoverage ?? 0) })}
        />
      )}
    </div>
  );
}

const CHART_HEIGHT = 160;
const CHART_WIDTH = 800;

/**
 * One bar per bucket of the window the answer is for (while a new window loads, the old one's),
 * the compared window's bucket beside it.
 */
function RevenueChart({ controls, summary, compared, onDrill }: { controls: StatsControls; summary: StatsSummary; compared: StatsSummary | undefined; onDrill(bucket: Bucket): void }) {
  const { t, i18n } = useTranslation();
  const timeZone = shopTimeZone();
  const options = { now: new Date(), timeZone, language: i18n.language };
  const window = windowOfAnswer(summary, timeZone);
  const unit = unitOf({ ...controls, window });
  const drawn = buckets(window, unit, options);
  const amounts = bucketAmounts(summary, drawn, controls.basis);
  const comparedAmounts = compared ? bucketAmounts(compared, buckets(windowOfAnswer(compared, timeZone), unit, options), controls.basis) : [];
  const highest = Math.max(1, ...amounts, ...comparedAmounts);
  const height = (amount: number) => Math.round((Math.max(0, amount) / highest) * CHART_HEIGHT);
  const slot = CHART_WIDTH / Math.max(1, drawn.length);
  return (
    <figure className="tv-stats__chart" data-testid="revenue-chart">
      <figcaption className="tv-stats__chart-title">{t('stats.revenue_chart_title')}</figcaption>
      <svg viewBox={`0 0 ${CHART_WIDTH} ${CHART_HEIGHT + 34}`} role="img" aria-label={t('stats.revenue_chart_title')}>
        {drawn.map((bucket, index) => {
          const x = index * slot;
          const drillable = canDrill(window, bucket);
          const label = bucket.sublabel ? `${bucket.label} ${bucket.sublabel}` : bucket.label;
          return (
            <g
              key={bucket.firstDay}
              className={drillable ? 'tv-stats__bucket tv-stats__bucket--drill' : 'tv-stats__bucket'}
              data-testid="revenue-bucket"
              {...(drillable
                ? { role: 'button', tabIndex: 0, 'aria-label': t('stats.drill_down', { period: label }), onClick: () => onDrill(bucket), onKeyDown: (event: { key: string }) => (event.key === 'Enter' || event.key === ' ') && onDrill(bucket) }
                : {})}
            >
              <title>{`${label} : ${formatMoney(amounts[index]!)}`}</title>
              <rect className="tv-stats__hit" x={x} y={0} width={slot} height={CHART_HEIGHT + 34} />
              {comparedAmounts[index] !== undefined && (
                <rect className="tv-stats__bar-compared" x={x + slot * 0.15} y={CHART_HEIGHT - height(comparedAmounts[index]!)} width={slot * 0.3} height={height(comparedAmounts[index]!)} />
              )}
              {!bucket.isFuture && <rect className="tv-stats__bar" x={x + slot * 0.5} y={CHART_HEIGHT - height(amounts[index]!)} width={slot * 0.35} height={height(amounts[index]!)} />}
              <text className="tv-stats__axis" x={x + slot / 2} y={CHART_HEIGHT + 14} textAnchor="middle">{bucket.label}</text>
              {bucket.sublabel && <text className="tv-stats__axis" x={x + slot / 2} y={CHART_HEIGHT + 28} textAnchor="middle">{bucket.sublabel}</text>}
            </g>
          );
        })}
      </svg>
      <div className="tv-stats__legend">
        <span className="tv-stats__legend-counter">{t('stats.legend_counter')}</span>
        {comparedAmounts.length > 0 && <span className="tv-stats__legend-compared">{t('stats.legend_comparison')}</span>}
        <span>{t('stats.legend_total', { amount: formatMoney(amounts.reduce((total, amount) => total + amount, 0)) })}</span>
      </div>
    </figure>
  );
}

function UnitChoice({ controls, onChange }: { controls: StatsControls; onChange(next: StatsControls): void }) {
  const { t } = useTranslation();
  const offered = offeredUnits(controls.window);
  if (offered.length < 2) return null;
  return (
    <Segmented
      size="sm"
      label={t('stats.unit_label')}
      value={unitOf(controls)}
      onChange={(unit) => onChange({ ...controls, unit })}
      options={offered.map((unit) => ({ value: unit, label: t(`stats.unit_${unit}`), testId: `stats-unit-${unit}` }))}
    />
  );
}

/** The counter tab: what the shop sold over the window, compared. */
export function CounterTab({ controls, onChange, current, compared }: { controls: StatsControls; onChange(next: StatsControls): void; current: StatsReading<StatsSummary>; compared: StatsReading<StatsSummary> | null }) {
  const { t } = useTranslation();
  if (current.scopeRefused) return <Callout tone="info" testId="stats-scope-refused">{t('stats.scope_refused')}</Callout>;
  if (current.error) return <Callout tone="error" testId="stats-failed">{t('stats.failed', { reason: current.error.message })}</Callout>;
  if (!current.data) return <Spinner />;
  // Figures and their comparison of the same choice only: a comparison the viewer may not see, or
  // one answer loading while the other is in, leaves the figures without variations.
  const before = compared && compared.stale === current.stale ? compared.data : undefined;
  return (
    <div className="tv-stats__chapters">
      <Chapter testId="chapter-key-figures" title={t('stats.chapter_key_figures')} question={t('stats.chapter_key_figures_question')}>
        <KeyFigures summary={current.data} compared={before} basis={controls.basis} />
      </Chapter>
      <Chapter testId="chapter-revenue" title={t('stats.chapter_revenue')} question={t('stats.chapter_revenue_question')}>
        <UnitChoice controls={controls} onChange={onChange} />
        <RevenueChart controls={controls} summary={current.data} compared={before} onDrill={(bucket) => onChange(drill({ ...controls, window: windowOfAnswer(current.data!, shopTimeZone()) }, bucket))} />
        {current.data.reconciliation && <Reconciliation reconciliation={current.data.reconciliation} />}
      </Chapter>
      <TrafficChapter summary={current.data} />
      <BreakdownChapter window={controls.window} comparison={comparisonOf(controls)} basis={controls.basis} summary={current.data} comparedSummary={before} />
      <PaymentsChapter summary={current.data} />
      <LeakageChapter summary={current.data} />
      <TeamChapter window={controls.window} />
    </div>
  );
}

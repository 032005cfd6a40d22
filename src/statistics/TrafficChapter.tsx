import { useTranslation } from 'react-i18next';
import { formatMoney } from '../money';
import { Chapter } from './Chapter';
import type { StatsSummary } from './stats.service.ts';

const CELL = 28;
const LABEL_WIDTH = 44;
const HOURS = Array.from({ length: 24 }, (_, hour) => hour);
const WEEKDAYS = [1, 2, 3, 4, 5, 6, 7];
// 5 January 2026 is a Monday: its week names the weekdays in any language.
const weekdayName = (weekday: number, language: string) => new Intl.DateTimeFormat(language, { weekday: 'short', timeZone: 'UTC' }).format(new Date(Date.UTC(2026, 0, 4 + weekday)));

/** Takings by weekday and hour of the shop's clock, from quiet to peak. */
export function TrafficChapter({ summary }: { summary: StatsSummary }) {
  const { t, i18n } = useTranslation();
  const takings = new Map(summary.hourly.map((slot) => [`${slot.weekday}-${slot.hour}`, slot.ttc_cents]));
  const peak = Math.max(1, ...summary.hourly.map((slot) => slot.ttc_cents));
  return (
    <Chapter testId="chapter-traffic" title={t('stats.chapter_traffic')} question={t('stats.chapter_traffic_question')}>
      <figure className="tv-stats__chart" data-testid="heatmap">
        <figcaption className="tv-stats__chart-title">{t('stats.heatmap_title')}</figcaption>
        <svg viewBox={`0 0 ${LABEL_WIDTH + 24 * CELL} ${8 * CELL}`} role="img" aria-label={t('stats.heatmap_title')}>
          {HOURS.map((hour) => (
            <text key={hour} className="tv-stats__axis" x={LABEL_WIDTH + hour * CELL + CELL / 2} y={CELL * 7 + 18} textAnchor="middle">{hour}</text>
          ))}
          {WEEKDAYS.map((weekday, row) => (
            <g key={weekday}>
              <text className="tv-stats__axis" x={0} y={row * CELL + CELL * 0.65}>{weekdayName(weekday, i18n.language)}</text>
              {HOURS.map((hour) => {
                const amount = takings.get(`${weekday}-${hour}`) ?? 0;
                return (
                  <rect key={hour} className="tv-stats__heat" x={LABEL_WIDTH + hour * CELL + 1} y={row * CELL + 1} width={CELL - 2} height={CELL - 2} style={{ fillOpacity: amount === 0 ? 0.06 : 0.2 + (0.8 * amount) / peak }}>
                    <title>{`${weekdayName(weekday, i18n.language)} ${hour} h : ${formatMoney(amount)}`}</title>
                  </rect>
                );
              })}
            </g>
          ))}
        </svg>
        <div className="tv-stats__legend">
          <span>{t('stats.heatmap_quiet')}</span>
          <span className="tv-stats__heat-scale" aria-hidden />
          <span>{t('stats.heatmap_peak')}</span>
        </div>
      </figure>
    </Chapter>
  );
}

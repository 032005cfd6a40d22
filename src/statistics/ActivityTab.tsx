import { useTranslation } from 'react-i18next';
import { Callout, Spinner } from '../components';
import type { PeriodValue } from '../list-view/period.ts';
import { useFullViewer } from '../permissions/use-permissions.ts';
import { Chapter } from './Chapter';
import { activityCall, useStatsPair, type StatsActivity } from './stats.service.ts';

// The figures each tab reads once its records exist, by title.
const TOPICS: Record<StatsActivity, readonly string[]> = {
  workshop: [
    'stats.workshop_todo_title', 'stats.workshop_money_title', 'stats.workshop_speed_title', 'stats.workshop_time_title', 'stats.workshop_load_title',
    'stats.workshop_quotes_title', 'stats.workshop_mix_title', 'stats.workshop_comebacks_title', 'stats.workshop_fleet_title', 'stats.workshop_mechanics_title',
  ],
  rentals: ['stats.rental_now_title', 'stats.rental_flow_title', 'stats.rental_top_title', 'stats.rental_bookings_title', 'stats.rental_figures_title'],
};

/**
 * The workshop's or the rentals' tab over the window. While the service records none of their
 * figures, the tab says so and names what it will show, rather than drawing zeros.
 */
export function ActivityTab({ activity, window }: { activity: StatsActivity; window: PeriodValue }) {
  const { t } = useTranslation();
  const { current } = useStatsPair(activityCall(activity), window, null);
  // The rental fleet's upkeep is an owner's figure.
  const topics = useFullViewer()?.role === 'owner' ? TOPICS[activity] : TOPICS[activity].filter((key) => key !== 'stats.workshop_fleet_title');
  if (current.scopeRefused) return <Callout tone="info" testId="stats-scope-refused">{t('stats.scope_refused')}</Callout>;
  if (current.error) return <Callout tone="error" testId="stats-failed">{t('stats.failed', { reason: current.error.message })}</Callout>;
  if (!current.data) return <Spinner />;
  const title = t(activity === 'workshop' ? 'stats.tab_atelier' : 'stats.tab_location');
  return (
    <Chapter testId={`stats-${activity}`} title={title} question={t(`stats.${activity}_question`)}>
      {current.data.recorded ? null : (
        <>
          <Callout tone="info" testId="stats-not-recorded">
            {t(activity === 'workshop' ? 'stats.workshop_not_recorded' : 'stats.rentals_not_recorded')}
          </Callout>
          <ul className="tv-stats__topics">
            {topics.map((key) => (
              <li key={key}>{t(key)}</li>
            ))}
          </ul>
        </>
      )}
    </Chapter>
  );
}

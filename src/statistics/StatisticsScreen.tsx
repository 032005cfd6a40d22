import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Segmented } from '../components';
import { rememberPeriod, startingPeriod } from '../list-view/period.ts';
import { shopTimeZone } from '../money';
import type { ScreenProps } from '../navigation/screen-modules.ts';
import { useNavigation } from '../shell/navigation-state';
import { ActivityTab } from './ActivityTab';
import { CounterTab } from './CounterTab';
import { comparisonOf, initialControls, type StatsControls } from './stats-controls.ts';
import { DEFAULT_STATS_PRESET } from './stats-period.ts';
import { summaryCall, useActivityNow, useStatsPair } from './stats.service.ts';
import { StatsToolbar } from './StatsToolbar';
import './stats.css';

type Tab = 'comptoir' | 'atelier' | 'location';

/** The statistics: the toolbar's period and comparison, and the counter's, the workshop's or the rentals' figures. */
export function StatisticsScreen({ visibility }: Partial<ScreenProps>) {
  const { t } = useTranslation();
  const { navigate, route } = useNavigation();
  const [controls, setControls] = useState<StatsControls>(() => initialControls(startingPeriod('statistics', DEFAULT_STATS_PRESET, new Date(), shopTimeZone())));
  // The workshop's tab for a shop that runs one, the rentals' for a shop that rents: as the service says, never in training.
  const outsideTraining = !(visibility?.training ?? false);
  const workshop = useActivityNow('workshop', outsideTraining);
  const rentals = useActivityNow('rentals', outsideTraining);
  const tabs: Tab[] = ['comptoir', ...(workshop.data?.offered ? (['atelier'] as const) : []), ...(rentals.data?.offered ? (['location'] as const) : [])];
  const asked = (route?.tab as Tab | undefined) ?? 'comptoir';
  const tab = tabs.includes(asked) ? asked : 'comptoir';
  const summary = useStatsPair(summaryCall, controls.window, tab === 'comptoir' ? comparisonOf(controls) : null);
  const change = (next: StatsControls) => {
    rememberPeriod('statistics', next.window);
    setControls(next);
  };
  return (
    <div className="tv-page" data-testid="statistics-screen">
      {tabs.length > 1 && (
        <Segmented
          size="sm"
          label={t('stats.title')}
          value={tab}
          onChange={(next) => navigate({ screen: 'statistiques', tab: next })}
          options={tabs.map((value) => ({ value, label: t(`stats.tab_${value}`), testId: `stats-tab-${value}` }))}
        />
      )}
      <StatsToolbar controls={controls} onChange={change} updating={summary.current.stale} />
      {tab === 'comptoir' ? (
        <CounterTab controls={controls} onChange={change} current={summary.current} compared={summary.comparison} />
      ) : (
        <ActivityTab activity={tab === 'atelier' ? 'workshop' : 'rentals'} window={controls.window} />
      )}
    </div>
  );
}

import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Segmented } from '../components';
import { rememberPeriod, startingPeriod } from '../list-view/period.ts';
import { shopTimeZone } from '../money';
import { useNavigation } from '../shell/navigation-state';
import { CounterTab } from './CounterTab';
import { comparisonOf, initialControls, type StatsControls } from './stats-controls.ts';
import { DEFAULT_STATS_PRESET } from './stats-period.ts';
import { summaryCall, useStatsPair } from './stats.service.ts';
import { StatsToolbar } from './StatsToolbar';
import './stats.css';

/** The statistics: the toolbar's period and comparison, and the counter's figures. */
export function StatisticsScreen() {
  const { t } = useTranslation();
  const { navigate } = useNavigation();
  const [controls, setControls] = useState<StatsControls>(() => initialControls(startingPeriod('statistics', DEFAULT_STATS_PRESET, new Date(), shopTimeZone())));
  const summary = useStatsPair(summaryCall, controls.window, comparisonOf(controls));
  const change = (next: StatsControls) => {
    rememberPeriod('statistics', next.window);
    setControls(next);
  };
  return (
    <div className="tv-stats" data-testid="statistics-screen">
      <Segmented
        size="sm"
        label={t('stats.title')}
        value="comptoir"
        onChange={(tab) => navigate({ screen: 'statistiques', tab })}
        options={[{ value: 'comptoir', label: t('stats.tab_comptoir'), testId: 'stats-tab-comptoir' }]}
      />
      <StatsToolbar controls={controls} onChange={change} updating={summary.current.stale} />
      <CounterTab controls={controls} onChange={change} current={summary.current} compared={summary.comparison} />
    </div>
  );
}

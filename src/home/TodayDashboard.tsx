import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { Callout, Spinner } from '../components';
import { workingList } from '../dashboard/today-pins.ts';
import { fetchTodayWidgets, type StoredWidget } from '../dashboard/today-widgets.api.ts';
import { todayWidgetsKey } from '../dashboard/use-today-pins.ts';
import { useSession } from '../services/session.service.ts';
import { MetricWidget } from './MetricWidget';
import { SavedViewWidget } from './SavedViewWidget';

function Widget({ widget }: { widget: StoredWidget }) {
  const { t } = useTranslation();
  if (widget.unavailable !== null) {
    return (
      <div className="tv-home__widget tv-home__widget--unavailable" data-testid="today-widget-unavailable">
        {t('accueil.widget_unavailable')}
      </div>
    );
  }
  return widget.def.kind === 'metric' ? <MetricWidget def={widget.def} /> : <SavedViewWidget view={widget.view} viewId={widget.def.view_id} />;
}

/** The "today" area: the shop's widgets in their order; on the default dashboard, only those this viewer can be shown. */
export function TodayDashboard() {
  const { t } = useTranslation();
  const { token } = useSession();
  const dashboard = useQuery({ queryKey: todayWidgetsKey(token), queryFn: fetchTodayWidgets, enabled: token !== null });
  const widgets = dashboard.data ? workingList(dashboard.data) : [];
  return (
    <section className="tv-home__today" data-testid="today-dashboard" aria-labelledby="tv-home-today">
      <h2 id="tv-home-today" className="tv-home__title">
        {t('accueil.today_title')}
      </h2>
      {dashboard.error ? (
        <Callout tone="error">{t('accueil.today_failed', { reason: dashboard.error.message })}</Callout>
      ) : !dashboard.data ? (
        <Spinner />
      ) : widgets.length === 0 ? (
        <p className="tv-home__muted">{t('accueil.today_empty')}</p>
      ) : (
        <div className="tv-home__widgets">
          {widgets.map((widget) => (
            <Widget key={widget.def.kind === 'metric' ? `${widget.def.measure}:${widget.def.window}:${widget.def.compare}` : widget.def.view_id} widget={widget} />
          ))}
        </div>
      )}
    </section>
  );
}

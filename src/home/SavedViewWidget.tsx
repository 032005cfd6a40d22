import { useTranslation } from 'react-i18next';
import { formatFragment, type Route } from '../navigation/routes.ts';

// The lists of this build a pinned view opens, by list, with the list's name.
const LIST_SCREENS: Partial<Record<string, { route: Route; nameKey: string }>> = {
  products: { route: { screen: 'catalogue' }, nameKey: 'nav.catalogue' },
  stock_movements: { route: { screen: 'sorties' }, nameKey: 'nav.stock_movements' },
};

/** A pinned saved view: its name, its list, and a way to open the list on it. */
export function SavedViewWidget({ view, viewId }: { view: { name: string; list_id: string } | undefined; viewId: string }) {
  const { t } = useTranslation();
  if (!view) return null;
  const list = LIST_SCREENS[view.list_id];
  return (
    <div className="tv-home__widget" data-testid="today-saved-view">
      <span className="tv-home__widget-label">{view.name}</span>
      {list && <span className="tv-home__muted">{t(list.nameKey)}</span>}
      {list && (
        <a className="tv-home__open" href={formatFragment(list.route, { view: viewId })} data-testid="today-saved-view-open">
          {t('accueil.open_view')}
        </a>
      )}
    </div>
  );
}

import type { ComponentType } from 'react';
import { useNavigation } from '../shell/navigation-state';
import { catalogueViews } from './editor/views.ts';
import { CatalogueList } from './list/CatalogueList';
import './catalogue.css';

/** The catalogue's views by route view; a view not built yet (import, labels) shows the list. */
const CATALOGUE_VIEWS: Partial<Record<string, ComponentType>> = {
  liste: CatalogueList,
  ...catalogueViews,
};

export function CatalogueScreen() {
  const { route } = useNavigation();
  const asked = typeof route.view === 'string' ? route.view : 'liste';
  const view = CATALOGUE_VIEWS[asked] ? asked : 'liste';
  const View = CATALOGUE_VIEWS[view]!;
  return (
    <div className="tv-catalogue" data-testid={`catalogue-view-${view}`}>
      <View />
    </div>
  );
}

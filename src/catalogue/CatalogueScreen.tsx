import type { ComponentType } from 'react';
import { useNavigation } from '../shell/navigation-state';
import { CatalogueList } from './list/CatalogueList';
import './catalogue.css';

/**
 * The catalogue's views by route view. Views of later areas (the article editor, import,
 * labels) add their entry here; a view not built yet shows the list.
 */
const CATALOGUE_VIEWS: Partial<Record<string, ComponentType>> = {
  liste: CatalogueList,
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

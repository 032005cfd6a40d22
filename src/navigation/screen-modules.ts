import type { ComponentType } from 'react';
import { onDemand } from '../boot/on-demand.ts';
import type { VisibilityContext } from '../settings/sections.ts';
import type { ScreenId } from './route-table.ts';

export interface ScreenProps {
  visibility: VisibilityContext;
}
export type ScreenComponent = ComponentType<ScreenProps>;

/**
 * The screens this build holds, each fetched with its styles the first time it opens; each later
 * screen adds its line, the others stay out of the rail.
 */
const screenModules: Partial<Record<ScreenId, () => Promise<ScreenComponent>>> = {
  settings: onDemand('the settings screen', () => import('../settings/SettingsScreen').then((module) => module.SettingsScreen)),
  catalogue: onDemand('the catalogue screen', () => import('../catalogue/CatalogueScreen').then((module) => module.CatalogueScreen)),
  sorties: onDemand('the stock exits screen', () => import('../stock/SortiesScreen').then((module) => module.SortiesScreen)),
  caisse: onDemand('the till screen', () => import('../till/TillScreen').then((module) => module.TillScreen)),
};

export const builtScreens: ReadonlySet<ScreenId> = new Set(Object.keys(screenModules) as ScreenId[]);

/** The screen's component, fetched once. */
export function loadScreen(id: ScreenId): Promise<ScreenComponent> {
  const load = screenModules[id];
  return load ? load() : Promise.reject(new Error(`no screen ${id} in this build`));
}

// The palette's own entries, found without the service: the recent pages, the actions, the
// screens (the help centre among them) and the settings sections, each kept only where the
// viewer may go.

import { has, type PermissionFlag } from '../permissions/permissions.ts';
import { allowedScreens, screenRegistry, type AccessContext } from '../navigation/registry.ts';
import type { RecentPage } from '../navigation/recent-pages.ts';
import type { SettingsSectionId } from '../navigation/route-table.ts';
import { parseFragment, type Route } from '../navigation/routes.ts';
import { builtSections } from '../settings/built-sections.ts';
import { searchSections, sectionSearchText, sectionTitleKey, visibleSections, type VisibilityContext } from '../settings/sections.ts';

export type LocalGroup = 'recent' | 'actions' | 'screens' | 'settings';

export interface LocalEntry {
  id: string;
  group: LocalGroup;
  label: string;
  /** More words it is found by. */
  words: string;
  route: Route;
}

interface Action {
  id: string;
  route: Route;
  gate: PermissionFlag;
}

/** The actions, each a screen opened on the form that does it. */
export const SEARCH_ACTIONS: readonly Action[] = [
  { id: 'new_sale', route: { screen: 'caisse' }, gate: 'can_sell' },
  { id: 'new_supplier_order', route: { screen: 'approvisionnement', tab: 'orders', creating: true }, gate: 'can_manage_supply' },
  { id: 'import_products', route: { screen: 'catalogue', view: 'import' }, gate: 'can_edit_catalogue' },
  { id: 'import_suppliers', route: { screen: 'approvisionnement', tab: 'suppliers', view: 'import' }, gate: 'can_manage_supply' },
  { id: 'import_units', route: { screen: 'sorties', view: 'import' }, gate: 'can_adjust_stock' },
  { id: 'import_customers', route: { screen: 'clients', view: 'import' }, gate: 'can_edit_customers' },
  { id: 'labels', route: { screen: 'catalogue', view: 'etiquettes' }, gate: 'can_view_catalogue' },
  { id: 'stock_entry', route: { screen: 'sorties', record: 'in' }, gate: 'can_adjust_stock' },
  { id: 'stock_exit', route: { screen: 'sorties', record: 'out' }, gate: 'can_adjust_stock' },
  { id: 'z_closure', route: { screen: 'clotures', closure: 'live' }, gate: 'can_close_z' },
  { id: 'cheque_deposit', route: { screen: 'cheques', tab: 'deposits', creating: true }, gate: 'can_manage_cheques' },
  { id: 'new_promo_code', route: { screen: 'settings', section: 'promo', creating: true }, gate: 'can_manage_promo_codes' },
  { id: 'new_price_rule', route: { screen: 'settings', section: 'pricing', creating: true }, gate: 'can_manage_price_rules' },
];

export interface LocalContext {
  access: AccessContext;
  visibility: VisibilityContext;
  recent: readonly RecentPage[];
  translate(key: string): string;
}

/** Every local entry the viewer may open, in group order. */
export function localEntries({ access, visibility, recent, translate }: LocalContext): LocalEntry[] {
  const screens = new Set(allowedScreens(access));
  const sections = visibleSections(visibility, builtSections);
  const sectionIds = new Set(sections.map((entry) => entry.id));
  // A settings address leads only to a section the viewer sees; any other only to a screen they may open now.
  const reachable = (route: Route) =>
    screens.has(route.screen) && (route.screen !== 'settings' || typeof route.section !== 'string' || sectionIds.has(route.section as SettingsSectionId));

  const pages = recent.flatMap((page): LocalEntry[] => {
    const { route } = parseFragment(page.hash);
    return route && reachable(route) ? [{ id: `recent:${page.hash}`, group: 'recent', label: page.title, words: page.term ?? '', route }] : [];
  });
  const actions = SEARCH_ACTIONS.filter((action) => has(access.viewer, action.gate) && reachable(action.route)).map(
    (action): LocalEntry => ({ id: `action:${action.id}`, group: 'actions', label: translate(`search.action_${action.id}`), words: '', route: action.route }),
  );
  const screenEntries = screenRegistry
    .filter((entry) => screens.has(entry.id))
    .map((entry): LocalEntry => ({ id: `screen:${entry.id}`, group: 'screens', label: translate(entry.titleKey), words: translate(entry.navKey), route: { screen: entry.id } }));
  // The help centre lives in the support section.
  const helpRoute: Route = { screen: 'settings', section: 'support' };
  const help: LocalEntry[] = reachable(helpRoute)
    ? [{ id: 'help', group: 'screens', label: translate('help.title'), words: translate('help.palette_keywords'), route: helpRoute }]
    : [];
  const settings = sections.map(
    (entry): LocalEntry => ({
      id: `settings:${entry.id}`,
      group: 'settings',
      label: translate(sectionTitleKey(entry, visibility)),
      words: sectionSearchText(entry.id, translate),
      route: { screen: 'settings', section: entry.id },
    }),
  );
  return [...pages, ...actions, ...screenEntries, ...help, ...settings];
}

/** The entries holding every word of the text; a blank text shows the recent pages only. */
export function matchLocal(entries: readonly LocalEntry[], text: string): LocalEntry[] {
  if (text.trim() === '') return entries.filter((entry) => entry.group === 'recent');
  return searchSections(text, entries, (entry) => `${entry.label} ${entry.words}`);
}

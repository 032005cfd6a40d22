import { has, isOwner, type PermissionFlag, type RightsHolder } from '../permissions/permissions.ts';
import type { ScreenId } from './route-table.ts';

export type RailSlot = 'mode' | 'ventes' | 'stock' | 'gestion' | 'home' | 'footer';
export type RailGroup = 'ventes' | 'stock' | 'gestion';
export const railGroups: readonly RailGroup[] = ['ventes', 'stock', 'gestion'];

export interface ScreenEntry {
  id: ScreenId;
  slot: RailSlot;
  icon: string;
  /** One flag, or several of which any one suffices; absent for screens open to everyone. */
  gate?: PermissionFlag | readonly PermissionFlag[];
  ownerOnly?: boolean;
  bleed?: boolean;
  keepAlive?: boolean;
  workshop?: boolean;
  closedInTraining?: boolean;
  requiresTarvoLink?: boolean;
  requiresTradeIns?: boolean;
  navKey: string;
  titleKey: string;
}

/** Every screen, in rail order. */
export const screenRegistry: readonly ScreenEntry[] = [
  { id: 'caisse', slot: 'mode', icon: 'cart', gate: 'can_sell', bleed: true, keepAlive: true, navKey: 'nav.caisse', titleKey: 'caisse.title' },
  { id: 'atelier', slot: 'mode', icon: 'wrench', gate: 'can_use_workshop', bleed: true, workshop: true, navKey: 'atelier.nav', titleKey: 'atelier.title' },
  { id: 'reservations', slot: 'ventes', icon: 'calendar-check', gate: 'can_view_reservations', bleed: true, closedInTraining: true, navKey: 'nav.reservations', titleKey: 'reservations.title' },
  { id: 'location', slot: 'mode', icon: 'chart-gantt', requiresTarvoLink: true, keepAlive: true, navKey: 'location.title', titleKey: 'location.title' },
  { id: 'catalogue', slot: 'stock', icon: 'grid', gate: 'can_view_catalogue', bleed: true, navKey: 'nav.catalogue', titleKey: 'catalogue.title' },
  { id: 'inventaire', slot: 'stock', icon: 'clipboard-list', gate: 'can_view_inventory', bleed: true, closedInTraining: true, navKey: 'nav.inventory', titleKey: 'inventory.title' },
  { id: 'sorties', slot: 'stock', icon: 'arrow-left-right', gate: 'can_view_inventory', bleed: true, closedInTraining: true, navKey: 'nav.stock_movements', titleKey: 'stock_movements.title' },
  { id: 'approvisionnement', slot: 'stock', icon: 'truck', gate: ['can_manage_supply', 'can_adjust_stock'], bleed: true, closedInTraining: true, navKey: 'supply.title', titleKey: 'supply.title' },
  { id: 'entretien', slot: 'stock', icon: 'gauge', gate: 'can_use_workshop', bleed: true, workshop: true, navKey: 'maintenance.nav', titleKey: 'maintenance.title' },
  { id: 'journal', slot: 'gestion', icon: 'notebook-text', gate: 'can_view_journal', bleed: true, navKey: 'nav.journal', titleKey: 'journal.title' },
  { id: 'clotures', slot: 'gestion', icon: 'file-check', gate: 'can_view_journal', bleed: true, navKey: 'closures.nav', titleKey: 'closures.title' },
  { id: 'registreReprises', slot: 'gestion', icon: 'repeat', ownerOnly: true, requiresTradeIns: true, bleed: true, closedInTraining: true, navKey: 'trade_in_register.nav', titleKey: 'trade_in_register.title' },
  { id: 'vatProofs', slot: 'gestion', icon: 'globe', gate: 'can_view_journal', bleed: true, navKey: 'vat_proof.nav', titleKey: 'vat_proof.title' },
  { id: 'mouvements', slot: 'gestion', icon: 'banknote', gate: 'can_manage_cash', bleed: true, navKey: 'cash.nav', titleKey: 'cash.title' },
  { id: 'cheques', slot: 'gestion', icon: 'scroll-text', gate: 'can_manage_cheques', bleed: true, navKey: 'cheque.nav', titleKey: 'cheque.title' },
  { id: 'statistiques', slot: 'gestion', icon: 'chart-bar', gate: 'can_view_stats', bleed: true, closedInTraining: true, navKey: 'nav.statistiques', titleKey: 'stats.title' },
  { id: 'clients', slot: 'ventes', icon: 'users', gate: 'can_view_customers', bleed: true, navKey: 'customer.nav', titleKey: 'customer.title' },
  { id: 'devis', slot: 'ventes', icon: 'file-pen', gate: 'can_manage_quotes', bleed: true, navKey: 'quote.title', titleKey: 'quote.title' },
  { id: 'commandesClients', slot: 'ventes', icon: 'package', gate: 'can_manage_quotes', bleed: true, navKey: 'special_order.nav', titleKey: 'special_order.title' },
  { id: 'factures', slot: 'ventes', icon: 'document', gate: 'can_issue_invoice', bleed: true, navKey: 'invoice.title', titleKey: 'invoice.title' },
  { id: 'avoirs', slot: 'ventes', icon: 'wallet', gate: 'can_manage_stored_values', bleed: true, closedInTraining: true, navKey: 'stored_value.nav', titleKey: 'stored_value.title' },
  { id: 'accueil', slot: 'home', icon: 'house', navKey: 'nav.accueil', titleKey: 'accueil.top_title' },
  { id: 'settings', slot: 'footer', icon: 'settings', bleed: true, navKey: 'nav.settings', titleKey: 'settings.title' },
];

export const entryOf = (id: ScreenId): ScreenEntry => screenRegistry.find((entry) => entry.id === id)!;

export interface AccessContext {
  /** Null while the viewer is not known yet. */
  viewer: RightsHolder | null;
  training: boolean;
  tarvoLinked: boolean;
  tradeInsOffered: boolean;
  /** The screens this build holds; the others stay out of the rail and of the fallback. */
  built: ReadonlySet<ScreenId>;
}

/** Whether the viewer's role lets them open a screen. Nobody known opens nothing gated. */
export function accessible(entry: ScreenEntry, viewer: RightsHolder | null): boolean {
  if (entry.ownerOnly) return isOwner(viewer);
  if (!entry.gate) return true;
  const gates = typeof entry.gate === 'string' ? [entry.gate] : entry.gate;
  return gates.some((flag) => has(viewer, flag));
}

const offered = (entry: ScreenEntry, context: AccessContext) =>
  !(entry.requiresTarvoLink && !context.tarvoLinked) && !(entry.requiresTradeIns && !context.tradeInsOffered);

/** Where a link may lead, in registry order: the fallback list. A screen the rail cannot show is no landing. */
export function allowedScreens(context: AccessContext): ScreenId[] {
  return screenRegistry
    .filter((entry) => context.built.has(entry.id) && accessible(entry, context.viewer) && offered(entry, context))
    .filter((entry) => !(context.training && (entry.workshop || entry.closedInTraining)))
    .map((entry) => entry.id);
}

/** What the rail shows. Screens closed in training stay, marked as such. */
export function visibleScreens(context: AccessContext): ScreenEntry[] {
  return screenRegistry.filter(
    (entry) =>
      context.built.has(entry.id) &&
      accessible(entry, context.viewer) &&
      !(context.training && entry.workshop) &&
      offered(entry, context),
  );
}

export interface RailLayout {
  home: ScreenEntry[];
  modes: ScreenEntry[];
  groups: { group: RailGroup; screens: ScreenEntry[] }[];
  footer: ScreenEntry[];
}

export function railLayout(context: AccessContext): RailLayout {
  const visible = visibleScreens(context);
  const inSlot = (slot: RailSlot) => visible.filter((entry) => entry.slot === slot);
  return {
    home: inSlot('home'),
    modes: inSlot('mode'),
    groups: railGroups.map((group) => ({ group, screens: inSlot(group) })).filter(({ screens }) => screens.length > 0),
    footer: inSlot('footer'),
  };
}

/** The screen a route may show: itself when built and accessible, else the first allowed one, else settings. */
export function fallbackScreen(requested: ScreenId, context: AccessContext): ScreenId {
  if (context.built.has(requested) && accessible(entryOf(requested), context.viewer)) return requested;
  return allowedScreens(context)[0] ?? 'settings';
}

/** A screen the route may show but that says it is closed while training. */
export const closedInTraining = (entry: ScreenEntry, training: boolean): boolean => training && Boolean(entry.workshop || entry.closedInTraining);

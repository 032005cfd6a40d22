import type { ComponentType } from 'react';
import { onDemand } from '../boot/on-demand.ts';
import { translations } from '../i18n';
import { namespacesOf, type OnDemandPartName } from '../i18n/on-demand-namespaces.ts';
import type { VisibilityContext } from '../settings/sections.ts';
import type { ScreenId } from './route-table.ts';

export interface ScreenProps {
  visibility: VisibilityContext;
}
export type ScreenComponent = ComponentType<ScreenProps>;

/** A part of the till fetched once, with the texts it shows beyond the start's. */
export function partLoader<T>(part: OnDemandPartName, what: string, fetch: () => Promise<T>): () => Promise<T> {
  return onDemand(what, async () => (await Promise.all([fetch(), translations.loadNamespaces(namespacesOf(part))]))[0]);
}

/**
 * The screens this build holds, each fetched with its styles the first time it opens; each later
 * screen adds its line, the others stay out of the rail.
 */
const screenModules: Partial<Record<ScreenId, () => Promise<ScreenComponent>>> = {
  accueil: partLoader('accueil', 'the home screen', () => import('../home/HomeScreen').then((module) => module.HomeScreen)),
  settings: partLoader('settings', 'the settings screen', () => import('../settings/SettingsScreen').then((module) => module.SettingsScreen)),
  catalogue: partLoader('catalogue', 'the catalogue screen', () => import('../catalogue/CatalogueScreen').then((module) => module.CatalogueScreen)),
  sorties: partLoader('sorties', 'the stock exits screen', () => import('../stock/SortiesScreen').then((module) => module.SortiesScreen)),
  statistiques: partLoader('statistiques', 'the statistics screen', () => import('../statistics/StatisticsScreen').then((module) => module.StatisticsScreen)),
  mouvements: partLoader('mouvements', 'the cash movements screen', () => import('../cash/movements/MouvementsScreen').then((module) => module.MouvementsScreen)),
  cheques: partLoader('cheques', 'the cheques screen', () => import('../cash/cheques/ChequesScreen').then((module) => module.ChequesScreen)),
  avoirs: partLoader('avoirs', 'the stored values screen', () => import('../stored-value/StoredValuesScreen').then((module) => module.StoredValuesScreen)),
  vatProofs: partLoader('vatProofs', 'the export proofs screen', () => import('../vat/VatProofsScreen').then((module) => module.VatProofsScreen)),
  clotures: partLoader('clotures', 'the closures screen', () => import('../closures/ClosuresScreen').then((module) => module.ClosuresScreen)),
  registreReprises: partLoader('registreReprises', 'the trade-in register', () => import('../trade-ins/TradeInRegisterScreen').then((module) => module.TradeInRegisterScreen)),
  factures: partLoader('factures', 'the invoices screen', () => import('../invoices/InvoicesScreen').then((module) => module.InvoicesScreen)),
  journal: partLoader('journal', 'the journal screen', () => import('../journal/JournalScreen').then((module) => module.JournalScreen)),
  caisse: partLoader('caisse', 'the till screen', () => import('../till/TillScreen').then((module) => module.TillScreen)),
};

export const builtScreens: ReadonlySet<ScreenId> = new Set(Object.keys(screenModules) as ScreenId[]);

/** The screen's component, fetched once. */
export function loadScreen(id: ScreenId): Promise<ScreenComponent> {
  const load = screenModules[id];
  return load ? load() : Promise.reject(new Error(`no screen ${id} in this build`));
}

import { has, isOwner, type RightsHolder } from '../permissions/permissions.ts';
import type { SettingsSectionId } from '../navigation/route-table.ts';

export const settingsGroups = ['business', 'checkout', 'sales', 'workshop', 'documents', 'team', 'account', 'app'] as const;
export type SettingsGroup = (typeof settingsGroups)[number];

/** What decides who sees a section. */
export interface VisibilityContext {
  isOwner: boolean;
  managesPromoCodes: boolean;
  managesPriceRules: boolean;
  managesStoredValues: boolean;
  managesStaffTime: boolean;
  managesCommissions: boolean;
  viewerKnown: boolean;
  hoursEnabled: boolean;
  commissionsEnabled: boolean;
  attestationApplies: boolean;
  /** The shop holds the workshop, outside training. */
  holdsWorkshop: boolean;
  training: boolean;
  desktopHost: boolean;
}

export function visibilityContext(
  viewer: RightsHolder | null,
  shop: { hoursEnabled?: boolean; commissionsEnabled?: boolean; attestationApplies?: boolean; holdsWorkshop?: boolean; training: boolean; desktopHost: boolean },
): VisibilityContext {
  return {
    isOwner: isOwner(viewer),
    managesPromoCodes: has(viewer, 'can_manage_promo_codes'),
    managesPriceRules: has(viewer, 'can_manage_price_rules'),
    managesStoredValues: has(viewer, 'can_manage_stored_values'),
    managesStaffTime: has(viewer, 'can_manage_staff_time'),
    managesCommissions: has(viewer, 'can_manage_commissions'),
    viewerKnown: viewer !== null,
    hoursEnabled: shop.hoursEnabled ?? false,
    commissionsEnabled: shop.commissionsEnabled ?? false,
    attestationApplies: shop.attestationApplies ?? false,
    holdsWorkshop: (shop.holdsWorkshop ?? false) && !shop.training,
    training: shop.training,
    desktopHost: shop.desktopHost,
  };
}

type Rule = (context: VisibilityContext) => boolean;
const all: Rule = () => true;
const owner: Rule = (c) => c.isOwner;
const ownerOutsideTraining: Rule = (c) => c.isOwner && !c.training;
const ownerWithWorkshop: Rule = (c) => c.isOwner && c.holdsWorkshop;
const outsideTraining: Rule = (c) => !c.training;

export interface SectionEntry {
  id: SettingsSectionId;
  group: SettingsGroup;
  titleKey: string | ((context: VisibilityContext) => string);
  visible: Rule;
  keywordsKey: string;
}

const section = (id: SettingsSectionId, group: SettingsGroup, titleKey: SectionEntry['titleKey'], visible: Rule, keywordsKey = `settings.keywords_${id}`): SectionEntry => ({
  id, group, titleKey, visible, keywordsKey,
});

/** Every section in home order; the content of each belongs to its area. */
export const sectionRegistry: readonly SectionEntry[] = [
  section('establishment', 'business', 'legal.establishment_section', owner),
  section('company', 'business', 'legal.company_section', owner),
  section('region', 'business', 'settings.page_region', owner),
  section('hours', 'business', 'settings.page_hours', ownerWithWorkshop, 'settings.keywords_workshop'),
  section('register', 'checkout', (c) => (c.isOwner ? 'register.fleet_section_name' : 'register.section_name'), all),
  section('device', 'checkout', 'settings.page_device', all),
  section('printer', 'checkout', 'printer.section_name', all),
  section('customerDisplay', 'checkout', 'displaySettings.section_name', (c) => c.desktopHost),
  section('caisse', 'checkout', 'settings.page_caisse', owner),
  section('closure', 'checkout', 'settings.page_closure', ownerOutsideTraining),
  section('payment_methods', 'checkout', 'payment_tenders.section_name', ownerOutsideTraining),
  section('stripe', 'checkout', 'stripe.section_name', ownerOutsideTraining),
  section('commissions', 'checkout', 'commissions.section_name', ownerOutsideTraining),
  section('pricing', 'sales', 'tarifs.title', (c) => c.managesPriceRules),
  section('promo', 'sales', 'promo.section_name', (c) => c.managesPromoCodes),
  section('gift_cards', 'sales', 'gift_card_design.section_name', (c) => c.managesStoredValues && !c.training),
  section('workshop_online', 'sales', 'settings.section_workshop_online_name', ownerWithWorkshop),
  section('workshop_mechanics', 'workshop', 'settings.page_workshop_mechanics', ownerWithWorkshop),
  section('workshop_maintenance', 'workshop', 'settings.section_workshop_maintenance_name', ownerWithWorkshop),
  section('workshop_intake', 'workshop', 'settings.section_workshop_intake_name', ownerWithWorkshop),
  section('branding', 'documents', 'settings.page_branding', owner),
  section('invoicing', 'documents', 'settings.page_invoicing', owner),
  section('ticket', 'documents', 'settings.page_ticket', owner),
  section('customer_messages', 'documents', 'settings.section_workshop_messages_name', ownerOutsideTraining, 'settings.keywords_workshop_messages'),
  section('accounting', 'documents', 'accounting.section_name', owner),
  section('attestation', 'documents', 'settings.page_attestation', (c) => c.isOwner && c.attestationApplies),
  section('users', 'team', 'settings.page_users', all),
  section('roles', 'team', 'settings.page_roles', owner),
  section('staff_time', 'team', 'staff_time.section_name', (c) => !c.training && (c.isOwner || c.managesStaffTime), 'staff_time.keywords'),
  section('staff_commissions', 'team', 'staff_time.commissions_name', (c) => !c.training && c.commissionsEnabled && c.managesCommissions, 'staff_time.commissions_keywords'),
  section('activity', 'team', 'activity.section_name', owner),
  section('account', 'account', 'settings.page_account', outsideTraining),
  section('security', 'account', 'settings.page_security', outsideTraining),
  section('my_rights', 'account', 'settings.page_my_rights', outsideTraining),
  section('my_hours', 'account', 'staff_time.my_hours_title', (c) => !c.training && c.hoursEnabled && (!c.viewerKnown || !(c.isOwner || c.managesStaffTime)), 'staff_time.my_hours_keywords'),
  section('my_commission', 'account', 'staff_time.my_commission', (c) => !c.training && c.commissionsEnabled && (!c.viewerKnown || !(c.isOwner || c.managesCommissions)), 'staff_time.my_commission_keywords'),
  section('tarvo', 'app', 'settings.page_tarvo', owner),
  section('migration', 'app', 'migration.rail_name', owner),
  section('updates', 'app', 'update.section_name', all),
  section('support', 'app', 'settings.page_support', all),
];

const aliases: Partial<Record<SettingsSectionId, SettingsSectionId>> = {
  workshop: 'hours',
  documents: 'branding',
  workshop_messages: 'customer_messages',
  diagnostics: 'support',
};
const companions: Partial<Record<SettingsSectionId, SettingsSectionId>> = { my_hours: 'staff_time', my_commission: 'staff_commissions' };
const FINAL_FALLBACK: SettingsSectionId = 'users';

export const sectionEntry = (id: SettingsSectionId) => sectionRegistry.find((entry) => entry.id === id);

/** Sections the viewer sees, among those this build holds. */
export function visibleSections(context: VisibilityContext, built: ReadonlySet<SettingsSectionId>): SectionEntry[] {
  return sectionRegistry.filter((entry) => built.has(entry.id) && entry.visible(context));
}

/** The section a request opens: through its alias, else its companion, else the users section. */
export function resolveSection(requested: SettingsSectionId, context: VisibilityContext, built: ReadonlySet<SettingsSectionId>): SettingsSectionId | null {
  const seen = (id: SettingsSectionId | undefined) => {
    const entry = id ? sectionEntry(id) : undefined;
    return entry && built.has(entry.id) && entry.visible(context) ? entry.id : null;
  };
  const wanted = aliases[requested] ?? requested;
  const resolved = seen(wanted) ?? seen(companions[wanted]) ?? seen(FINAL_FALLBACK);
  // Until the users section is built, the first visible section stands in as the last fallback.
  return resolved ?? visibleSections(context, built)[0]?.id ?? null;
}

export const sectionTitleKey = (entry: SectionEntry, context: VisibilityContext) =>
  typeof entry.titleKey === 'string' ? entry.titleKey : entry.titleKey(context);

/** What else makes a section come up in a search: more keywords, and the labels of its own fields. */
const searchExtras: Partial<Record<SettingsSectionId, { keywords?: readonly string[]; fields?: readonly string[] }>> = {
  establishment: { fields: ['trades.section_title'] },
  caisse: { fields: ['cash_settings.default_float_label', 'cash_settings.blind_count_label', 'cash_settings.threshold_label'] },
  register: { fields: ['register.label_field'] },
  printer: { fields: ['printer.link_label', 'printer.host_label', 'printer.columns_label', 'printer.cut_label', 'printer.code_table_label'] },
  support: { keywords: ['settings.keywords_diagnostics'] },
  customer_messages: { fields: ['customer_messages.kind.quote.title', 'customer_messages.kind.invoice.title', 'customer_messages.kind.receipt.title'] },
};

/** The words a section is found by: blank-separated with its field labels, a readable list without. */
export function sectionSearchText(id: SettingsSectionId, translate: (key: string) => string, withFieldLabels = true): string {
  const entry = sectionEntry(id);
  if (!entry) return '';
  const extras = searchExtras[id] ?? {};
  const keys = [entry.keywordsKey, ...(extras.keywords ?? []), ...(withFieldLabels ? (extras.fields ?? []) : [])];
  return keys.map(translate).join(withFieldLabels ? ' ' : ', ');
}

/** Lower case without accents, so « reglages » finds « Réglages ». */
const folded = (text: string) => text.normalize('NFD').replace(/\p{Diacritic}/gu, '').toLowerCase();

/** The sections holding every word of the query somewhere in their text; all of them for a blank query. */
export function searchSections<T>(query: string, entries: readonly T[], textOf: (entry: T) => string): T[] {
  const words = folded(query).split(/\s+/).filter(Boolean);
  if (words.length === 0) return [...entries];
  return entries.filter((entry) => {
    const text = folded(textOf(entry));
    return words.every((word) => text.includes(word));
  });
}

export type PanelTarget = { kind: 'panel'; section: SettingsSectionId } | { kind: 'screen'; section: SettingsSectionId };

/** Where a section asked for from the set-up hub opens: beside the hub when the viewer sees it, else on the settings screen. */
export function panelTarget(requested: SettingsSectionId, context: VisibilityContext, built: ReadonlySet<SettingsSectionId>): PanelTarget {
  const wanted = aliases[requested] ?? requested;
  const entry = sectionEntry(wanted);
  return entry && built.has(wanted) && entry.visible(context) ? { kind: 'panel', section: wanted } : { kind: 'screen', section: requested };
}

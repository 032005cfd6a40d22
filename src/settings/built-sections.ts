import type { SettingsSectionId } from '../navigation/route-table.ts';

/**
 * The sections this build holds a page for, apart from the pages themselves, so that what only
 * lists sections (the global search) does not fetch them. A section of a later area joins here
 * with its page.
 */
export const BUILT_SECTION_IDS = [
  'establishment', 'caisse', 'register', 'device', 'printer', 'customerDisplay', 'ticket', 'updates', 'support', 'customer_messages', 'payment_methods', 'stripe', 'gift_cards', 'promo',
  'closure', 'accounting', 'attestation',
] as const satisfies readonly SettingsSectionId[];
export type BuiltSectionId = (typeof BUILT_SECTION_IDS)[number];

export const builtSections: ReadonlySet<SettingsSectionId> = new Set(BUILT_SECTION_IDS);

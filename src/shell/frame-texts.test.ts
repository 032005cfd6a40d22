import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from 'vitest';
import type { SettingsSectionId } from '../navigation/route-table.ts';
import { screenRegistry } from '../navigation/registry.ts';
import { flagDescriptionKey, flagLabelKey, groupTitleKey, permissionFlags, permissionGroups, type PermissionGroup } from '../permissions/permissions.ts';
import { builtSections } from '../settings/SettingsScreen';
import { sectionEntry, settingsGroups, visibilityContext, sectionTitleKey } from '../settings/sections.ts';
import { shortcutContexts } from './shortcuts.ts';

const languages = ['fr', 'en', 'it', 'es', 'de', 'nl', 'pl', 'pt'];
const locales = join(import.meta.dirname, '..', 'i18n', 'locales');

function textOf(language: string, key: string): unknown {
  const [namespace, ...name] = key.split('.');
  try {
    const texts = JSON.parse(readFileSync(join(locales, language, `${namespace}.json`), 'utf8')) as Record<string, unknown>;
    return name.reduce<unknown>((node, part) => (node as Record<string, unknown> | undefined)?.[part], texts);
  } catch {
    return undefined;
  }
}

test('every text the frame, its screens and its built sections show exists in all eight languages', () => {
  const owner = visibilityContext({ role: 'owner' }, { training: false, desktopHost: false });
  const operator = visibilityContext({ role: 'operator', permissions: {} }, { training: false, desktopHost: false });
  const sections = [...builtSections].map((id) => sectionEntry(id as SettingsSectionId)!);
  const keys = [
    ...screenRegistry.flatMap((entry) => [entry.navKey, entry.titleKey]),
    ...['rail_label', 'expand', 'collapse', 'account', 'language', 'density', 'density_auto', 'density_standard', 'density_touch', 'locked_in_training', 'unavailable_in_training', 'group_sales', 'group_stock', 'group_management'].map((key) => `nav.${key}`),
    ...['title', 'message', 'details', 'leave', 'stay', 'save'].map((key) => `unsaved.${key}`),
    ...settingsGroups.map((group) => `settings.group_${group}`),
    ...sections.flatMap((entry) => [sectionTitleKey(entry, owner), sectionTitleKey(entry, operator), `settings.page_desc_${entry.id}`]),
    'caisse.shortcuts_title', 'nav.shortcuts_open', 'nav.key_enter', 'nav.key_escape', 'nav.zoom', 'nav.zoom_out', 'nav.zoom_in', 'nav.zoom_reset', 'nav.record_trail', 'nav.record_open_full',
    ...shortcutContexts.flatMap((context) => [`nav.shortcut_context.${context.id}`, ...context.rows.map((row) => `nav.shortcut.${row.label}`)]),
    ...permissionFlags.flatMap((flag) => [flagLabelKey(flag), flagDescriptionKey(flag)]),
    ...(Object.keys(permissionGroups) as PermissionGroup[]).map(groupTitleKey),
    'users.perm_needs', 'users.perm_needed_by', 'session.state_open', 'session.state_closed', 'session.open_title', 'end_of_day.title',
    'settings.autosave_saving', 'settings.autosave_saved', 'settings.autosave_error', 'atelier.unavailable_in_training', 'users.no_email',
  ];
  const missing = languages.flatMap((language) => keys.filter((key) => typeof textOf(language, key) !== 'string').map((key) => `${language}/${key}`));
  expect(missing).toEqual([]);
});

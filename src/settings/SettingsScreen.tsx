import type { ComponentType } from 'react';
import { useTranslation } from 'react-i18next';
import { Text, VStack } from '../components';
import type { SettingsSectionId } from '../navigation/route-table.ts';
import { useNavigation } from '../shell/navigation-state';
import { TradesSection } from '../catalogue/taxonomy/TradesSection';
import { RegisterSection } from './RegisterSection';
import { SupportSection } from './SupportSection';
import { resolveSection, sectionEntry, sectionTitleKey, settingsGroups, visibleSections, type VisibilityContext } from './sections.ts';
import './settings.css';

/** The section pages this build holds; a section of a later area stays out until it lands. */
const SECTION_PAGES: Partial<Record<SettingsSectionId, ComponentType>> = {
  establishment: TradesSection,
  register: RegisterSection,
  support: SupportSection,
};
export const builtSections = new Set(Object.keys(SECTION_PAGES) as SettingsSectionId[]);

/** The settings: the home of every visible section by group, or one section beside the list. */
export function SettingsScreen({ visibility }: { visibility: VisibilityContext }) {
  const { t } = useTranslation();
  const { route, navigate } = useNavigation();
  const sections = visibleSections(visibility, builtSections);
  const requested = typeof route.section === 'string' ? (route.section as SettingsSectionId) : null;
  const current = requested ? resolveSection(requested, visibility, builtSections) : null;
  const groups = settingsGroups
    .map((group) => ({ group, entries: sections.filter((entry) => entry.group === group) }))
    .filter(({ entries }) => entries.length > 0);

  const list = (
    <nav className="tv-settings__list" aria-label={t('nav.settings')}>
      {groups.map(({ group, entries }) => (
        <section key={group} className="tv-settings__group">
          <Text size="caption" tone="muted" weight="semibold">
            {t(`settings.group_${group}`)}
          </Text>
          {entries.map((entry) => (
            <button
              key={entry.id}
              type="button"
              className="tv-settings__item"
              aria-current={entry.id === current ? 'page' : undefined}
              data-testid={`settings-section-${entry.id}`}
              onClick={() => navigate({ screen: 'settings', section: entry.id })}
            >
              <Text weight="semibold">{t(sectionTitleKey(entry, visibility))}</Text>
              {!current && <Text size="caption" tone="muted">{t(`settings.page_desc_${entry.id}`)}</Text>}
            </button>
          ))}
        </section>
      ))}
    </nav>
  );

  if (!current) return <div className="tv-settings tv-settings--home" data-testid="settings-home">{list}</div>;
  const entry = sectionEntry(current)!;
  const Page = SECTION_PAGES[current]!;
  return (
    <div className="tv-settings" data-testid={`settings-page-${current}`}>
      {list}
      <main className="tv-settings__page">
        <VStack gap="md">
          <VStack gap="xs">
            <Text size="caption" tone="muted">{t(`settings.group_${entry.group}`)}</Text>
            <Text as="h1" size="title" weight="bold">
              {t(sectionTitleKey(entry, visibility))}
            </Text>
          </VStack>
          <Page />
        </VStack>
      </main>
    </div>
  );
}

import { Search } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon, Text, TextInput, VStack } from '../components';
import type { SettingsSectionId } from '../navigation/route-table.ts';
import { useNavigation } from '../shell/navigation-state';
import { SettingsSaveScope } from './page-save';
import { sectionIcons } from './section-icons.ts';
import { builtSections, SECTION_PAGES } from './section-pages.ts';
import {
  resolveSection,
  searchSections,
  sectionEntry,
  sectionSearchText,
  sectionTitleKey,
  settingsGroups,
  visibleSections,
  type SectionEntry,
  type VisibilityContext,
} from './sections.ts';
import './settings.css';

export { builtSections } from './section-pages.ts';

/** A section's page under its group and title, on the settings screen or beside the set-up hub. */
export function SectionPage({ section, visibility, framed = true }: { section: SettingsSectionId; visibility: VisibilityContext; framed?: boolean }) {
  const { t } = useTranslation();
  const entry = sectionEntry(section)!;
  const Page = SECTION_PAGES[section]!;
  return (
    <VStack gap="md">
      {framed && (
        <VStack gap="xs">
          <Text size="caption" tone="muted">
            {t(`settings.group_${entry.group}`)}
          </Text>
          <Text as="h1" size="title" weight="bold">
            {t(sectionTitleKey(entry, visibility))}
          </Text>
        </VStack>
      )}
      <SettingsSaveScope key={section}>
        <Page />
      </SettingsSaveScope>
    </VStack>
  );
}

/** The settings: the home of every visible section by group, or one section beside the list; both searchable. */
export function SettingsScreen({ visibility }: { visibility: VisibilityContext }) {
  const { t } = useTranslation();
  const { route, navigate } = useNavigation();
  const [query, setQuery] = useState('');
  const requested = typeof route.section === 'string' ? (route.section as SettingsSectionId) : null;
  const current = requested ? resolveSection(requested, visibility, builtSections) : null;
  const title = (entry: SectionEntry) => t(sectionTitleKey(entry, visibility));
  const description = (entry: SectionEntry) => t(`settings.page_desc_${entry.id}`);
  const sections = searchSections(query, visibleSections(visibility, builtSections), (entry) =>
    [title(entry), description(entry), sectionSearchText(entry.id, t)].join(' '),
  );
  const groups = settingsGroups
    .map((group) => ({ group, entries: sections.filter((entry) => entry.group === group) }))
    .filter(({ entries }) => entries.length > 0);

  const list = (
    <nav className="tv-settings__list" aria-label={t('nav.settings')}>
      <label className="tv-settings__search">
        <Icon icon={Search} />
        <TextInput
          type="search"
          value={query}
          onChange={setQuery}
          onEscape={() => setQuery('')}
          placeholder={t('settings.search_placeholder')}
          aria-label={t('settings.search_placeholder')}
          testId="settings-search"
        />
      </label>
      {groups.length === 0 && (
        <p className="tv-settings__empty" data-testid="settings-search-empty">
          <Text tone="muted">{t('settings.search_empty', { query: query.trim() })}</Text>
        </p>
      )}
      {groups.map(({ group, entries }) => (
        <section key={group} className="tv-settings__group">
          <Text size="caption" tone="muted" weight="semibold">
            {t(`settings.group_${group}`)}
          </Text>
          {entries.map((entry) => {
            const icon = sectionIcons[entry.id];
            return (
              <button
                key={entry.id}
                type="button"
                className="tv-settings__item"
                aria-current={entry.id === current ? 'page' : undefined}
                data-testid={`settings-section-${entry.id}`}
                onClick={() => {
                  setQuery('');
                  navigate({ screen: 'settings', section: entry.id });
                }}
              >
                {icon && <Icon icon={icon} className="tv-settings__icon" />}
                <span className="tv-settings__words">
                  <Text weight="semibold">{title(entry)}</Text>
                  {!current && (
                    <Text size="caption" tone="muted">
                      {description(entry)}
                    </Text>
                  )}
                </span>
              </button>
            );
          })}
        </section>
      ))}
    </nav>
  );

  if (!current)
    return (
      <div className="tv-settings tv-settings--home" data-testid="settings-home">
        {list}
      </div>
    );
  return (
    <div className="tv-settings" data-testid={`settings-page-${current}`}>
      {list}
      <main className="tv-settings__page">
        <SectionPage section={current} visibility={visibility} />
      </main>
    </div>
  );
}

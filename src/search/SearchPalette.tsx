import { useMemo, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { ChevronRight, Search } from 'lucide-react';
import { Callout, Dialog, HStack, Icon, Spinner, Text, TextInput } from '../components';
import { createRecentPages, currentRecentPagesKey } from '../navigation/recent-pages.ts';
import { routeOfRecord } from '../navigation/records.ts';
import type { AccessContext } from '../navigation/registry.ts';
import type { VisibilityContext } from '../settings/sections.ts';
import { useNavigation } from '../shell/navigation-state';
import { useRecordPanels } from '../shell/record-panels';
import { localEntries, matchLocal } from './local-entries.ts';
import { paletteGroups, type PaletteRow } from './palette-rows.ts';
import { HIT_LIST_ROUTES, hitTarget } from './search-hits.ts';
import { SEARCH_SCOPES, stepScope, type SearchScope } from './scopes.ts';
import { useGlobalSearch } from './use-global-search.ts';
import './search.css';

interface SearchPaletteProps {
  access: AccessContext;
  visibility: VisibilityContext;
  onClose(): void;
}

function readRecentPages() {
  try {
    return createRecentPages(window.localStorage).read(currentRecentPagesKey());
  } catch {
    return []; // storage refused: no recent pages
  }
}

/** The global search: records on the service, and pages, actions, screens and settings here. */
export function SearchPalette({ access, visibility, onClose }: SearchPaletteProps) {
  const { t } = useTranslation();
  const navigation = useNavigation();
  const panels = useRecordPanels();
  const [typed, setTyped] = useState('');
  const [scope, setScope] = useState<SearchScope>('all');
  const [selected, setSelected] = useState(0);
  const search = useGlobalSearch(typed, access.training);

  const entries = useMemo(() => localEntries({ access, visibility, recent: readRecentPages(), translate: t }), [access, visibility, t]);
  const groups = paletteGroups(matchLocal(entries, typed), search.state === 'refused' ? null : search.reply, scope);
  const rows = groups.flatMap((group) => group.rows);
  const current = Math.min(selected, Math.max(rows.length - 1, 0));

  const open = (row: PaletteRow) => {
    onClose();
    if (row.type === 'local') return navigation.navigate(row.entry.route);
    if (row.type === 'more') return navigation.navigate(HIT_LIST_ROUTES[row.kind]);
    const target = hitTarget(row.hit);
    if (!('record' in target)) return navigation.navigate(target.route);
    if (panels.canOpen(target.record.kind)) panels.open(target.record);
    else navigation.navigate(routeOfRecord(target.record));
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      if (rows.length > 0) setSelected((current + (event.key === 'ArrowDown' ? 1 : rows.length - 1)) % rows.length);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      if (rows[current]) open(rows[current]);
    } else if (event.key === 'Tab') {
      // Tab walks the scopes here, not the focus.
      event.preventDefault();
      event.stopPropagation();
      setScope((scope) => stepScope(scope, event.shiftKey));
      setSelected(0);
    }
  };

  const labelOf = (row: PaletteRow) => (row.type === 'local' ? row.entry.label : row.type === 'hit' ? row.hit.title : t('search.more_results'));
  const nothing = rows.length === 0 && (search.state === 'done' || (search.state === 'idle' && typed.trim() !== ''));

  return (
    <Dialog open width={640} title={t('search.title')} onClose={onClose} testId="search-palette">
      <div className="tv-search">
        <label className="tv-search__field">
          <Icon icon={Search} />
          <TextInput
            value={typed}
            onChange={(value) => {
              setTyped(value);
              setSelected(0);
            }}
            onKeyDown={onKeyDown}
            placeholder={t('search.placeholder')}
            aria-label={t('search.placeholder')}
            autoFocus
            testId="search-input"
          />
          {search.state === 'searching' && <Spinner size="sm" label={t('search.searching')} />}
        </label>
        <div className="tv-search__scopes" role="tablist" aria-label={t('search.scopes')}>
          {SEARCH_SCOPES.map((id) => (
            <button
              key={id}
              type="button"
              role="tab"
              tabIndex={-1}
              aria-selected={scope === id}
              className="tv-search__scope"
              data-testid={`search-scope-${id}`}
              onClick={() => {
                setScope(id);
                setSelected(0);
              }}
            >
              {t(`search.scope_${id}`)}
            </button>
          ))}
        </div>
        {search.state === 'refused' && <Callout tone="training">{t('search.refused_training')}</Callout>}
        {search.state === 'error' && <Callout tone="error">{search.error}</Callout>}
        <div className="tv-search__results" role="listbox" aria-label={t('search.title')} data-testid="search-results">
          {groups.map((group) => (
            <section key={group.id} className="tv-search__group" aria-label={t(`search.group_${group.id}`)}>
              <Text size="caption" tone="muted" weight="semibold">
                {t(`search.group_${group.id}`)}
              </Text>
              {group.rows.map((row) => {
                const index = rows.indexOf(row);
                return (
                  <button
                    key={row.id}
                    type="button"
                    role="option"
                    tabIndex={-1}
                    aria-selected={index === current}
                    // The selection moved by the arrows stays in sight.
                    ref={index === current ? (element) => element?.scrollIntoView?.({ block: 'nearest' }) : undefined}
                    className="tv-search__row"
                    data-testid={`search-row-${row.id}`}
                    onMouseEnter={() => setSelected(index)}
                    onClick={() => open(row)}
                  >
                    <span className="tv-search__label">{labelOf(row)}</span>
                    {row.type === 'hit' && row.hit.subtitle && <span className="tv-search__detail">{row.hit.subtitle}</span>}
                    {row.type === 'more' && <Icon icon={ChevronRight} size={16} />}
                  </button>
                );
              })}
            </section>
          ))}
          {nothing && (
            <div className="tv-search__empty" data-testid="search-no-results">
              <Text weight="semibold">{t('search.no_results_title')}</Text>
              <Text tone="muted">{t('search.no_results_hint')}</Text>
            </div>
          )}
          {rows.length === 0 && search.state === 'idle' && typed.trim() === '' && (
            <HStack gap="xs" align="center">
              <Text tone="muted">{t('search.idle_hint')}</Text>
            </HStack>
          )}
        </div>
      </div>
    </Dialog>
  );
}

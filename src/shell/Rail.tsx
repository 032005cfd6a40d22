import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ChevronDown, PanelLeftClose, PanelLeftOpen, Search } from 'lucide-react';
import { Icon } from '../components';
import { badgeText, hiddenBadgeSum, type RailCounts } from '../navigation/rail-badges.ts';
import { closedInTraining, railLayout, type AccessContext, type RailGroup, type ScreenEntry } from '../navigation/registry.ts';
import type { ScreenId } from '../navigation/route-table.ts';
import { readStored, writeStored } from '../services/web-storage.ts';
import { screenIcons } from './screen-icons.ts';

const GROUPS_KEY = 'caisse.nav_groups_closed';
const COLLAPSED_KEY = 'caisse.sidebar_collapsed';
const NARROW_BELOW_PX = 1100;
const groupTitle: Record<RailGroup, string> = { ventes: 'nav.group_sales', stock: 'nav.group_stock', gestion: 'nav.group_management' };

function storedClosedGroups(): RailGroup[] {
  try {
    const value: unknown = JSON.parse(readStored('local', GROUPS_KEY) ?? '[]');
    return Array.isArray(value) ? value.filter((group): group is RailGroup => ['ventes', 'stock', 'gestion'].includes(group)) : [];
  } catch {
    return [];
  }
}

function useNarrowWindow(): boolean {
  const [narrow, setNarrow] = useState(() => window.innerWidth < NARROW_BELOW_PX);
  useEffect(() => {
    const resize = () => setNarrow(window.innerWidth < NARROW_BELOW_PX);
    window.addEventListener('resize', resize);
    return () => window.removeEventListener('resize', resize);
  }, []);
  return narrow;
}

interface RailProps {
  access: AccessContext;
  current: ScreenId;
  onOpen(screen: ScreenId): void;
  /** Counts of the screens that carry one, for this viewer. */
  counts?: RailCounts;
  /** The settings item's alert, when something there waits for the viewer. */
  settingsAlert?: string | null;
  /** The search row, which opens the global search; with its keys in the title. */
  search?: { onOpen(): void; keys: string };
}

/** The left rail: home, the modes, the three groups and settings, as the viewer's rights allow. */
export function Rail({ access, current, onOpen, counts = {}, settingsAlert, search }: RailProps) {
  const { t } = useTranslation();
  const layout = railLayout(access);
  const narrowWindow = useNarrowWindow();
  const [collapsed, setCollapsed] = useState(() => readStored('local', COLLAPSED_KEY) === '1');
  const [closedGroups, setClosedGroups] = useState(storedClosedGroups);
  const narrow = narrowWindow || collapsed;

  const toggleGroup = (group: RailGroup) => {
    const next = closedGroups.includes(group) ? closedGroups.filter((item) => item !== group) : [...closedGroups, group];
    setClosedGroups(next);
    writeStored('local', GROUPS_KEY, JSON.stringify(next));
  };
  const toggleCollapsed = () => {
    setCollapsed(!collapsed);
    writeStored('local', COLLAPSED_KEY, collapsed ? '0' : '1');
  };

  const item = (entry: ScreenEntry) => {
    const label = t(entry.navKey);
    const locked = closedInTraining(entry, access.training);
    const text = locked ? t('nav.locked_in_training', { label }) : label;
    const alert = entry.id === 'settings' ? settingsAlert : null;
    const badge = counts[entry.id];
    return (
      <li key={entry.id}>
        <button
          type="button"
          className="tv-rail__item"
          aria-current={entry.id === current ? 'page' : undefined}
          data-locked={locked || undefined}
          data-testid={`rail-${entry.id}`}
          title={narrow ? text : alert ?? undefined}
          onClick={() => onOpen(entry.id)}
        >
          <Icon icon={screenIcons[entry.icon]!} size={20} />
          {!narrow && <span className="tv-rail__label">{text}</span>}
          {badge && (
            <span className="tv-rail__badge" data-testid={`rail-badge-${entry.id}`} aria-label={t(badge.labelKey, { count: badge.count })}>
              {badgeText(badge.count)}
            </span>
          )}
          {alert && <span className="tv-rail__dot" role="status" aria-label={alert} />}
        </button>
      </li>
    );
  };

  return (
    <nav className="tv-rail" data-narrow={narrow || undefined} aria-label={t('nav.rail_label')} data-testid="rail">
      {search && (
        <button type="button" className="tv-rail__item" data-testid="rail-search" title={`${t('search.open')} (${search.keys})`} onClick={search.onOpen}>
          <Icon icon={Search} size={20} />
          {!narrow && <span className="tv-rail__label">{t('search.open')}</span>}
        </button>
      )}
      <ul className="tv-rail__list">{[...layout.home, ...layout.modes].map(item)}</ul>
      {layout.groups.map(({ group, screens }) => {
        const closed = closedGroups.includes(group) && !narrow;
        const hidden = closed ? hiddenBadgeSum(counts, screens.map((entry) => entry.id)) : 0;
        return (
          <section key={group} className="tv-rail__group" data-testid={`rail-group-${group}`}>
            {!narrow && (
              <button type="button" className="tv-rail__group-title" aria-expanded={!closed} onClick={() => toggleGroup(group)}>
                <span>{t(groupTitle[group])}</span>
                {hidden > 0 && (
                  <span className="tv-rail__badge" data-testid={`rail-group-badge-${group}`}>
                    {badgeText(hidden)}
                  </span>
                )}
                <Icon icon={ChevronDown} size={16} className={closed ? 'tv-rail__chevron--closed' : undefined} />
              </button>
            )}
            {!closed && <ul className="tv-rail__list">{screens.map(item)}</ul>}
          </section>
        );
      })}
      <ul className="tv-rail__list tv-rail__footer">{layout.footer.map(item)}</ul>
      {!narrowWindow && (
        <button type="button" className="tv-rail__collapse" onClick={toggleCollapsed} aria-label={t(collapsed ? 'nav.expand' : 'nav.collapse')}>
          <Icon icon={collapsed ? PanelLeftOpen : PanelLeftClose} size={18} />
        </button>
      )}
    </nav>
  );
}

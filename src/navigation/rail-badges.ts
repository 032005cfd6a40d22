import { useQueries } from '@tanstack/react-query';
import type { RightsHolder } from '../permissions/permissions.ts';
import { queryKey, type KeyName } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';
import { attestationAlertSource } from '../attestation/attestation-alert.ts';
import { overdueVatProofCount } from '../vat/overdue-count.ts';
import { accessible, entryOf } from './registry.ts';
import type { ScreenId } from './route-table.ts';

/** A count shown on a rail item, fetched only when the viewer may open that screen. */
export interface RailBadgeSource {
  screen: ScreenId;
  /** What the count means, with `{{count}}`. */
  labelKey: string;
  key: KeyName;
  count(): Promise<number>;
}

/** Something in the settings that waits for the viewer: a dot on the settings item. */
export interface SettingsAlertSource {
  /** The alert's text. */
  labelKey: string;
  key: KeyName;
  /** Whether this viewer is the one it waits for. */
  concerns(viewer: RightsHolder): boolean;
  waiting(): Promise<boolean>;
}

/** Each area whose screen carries a count adds its source here; until then its item has none. */
export const RAIL_BADGE_SOURCES: readonly RailBadgeSource[] = [
  { screen: 'vatProofs', labelKey: 'nav.vat_proof_badge', key: 'vatProofs', count: overdueVatProofCount },
];
export const SETTINGS_ALERT_SOURCES: readonly SettingsAlertSource[] = [attestationAlertSource];

export const BADGE_STALE_MS = 5 * 60 * 1000;

export const badgeText = (count: number): string => (count > 99 ? '99+' : String(count));

/** A collapsed group shows the sum of the badges it hides. */
export const hiddenBadgeSum = (counts: RailCounts, screens: readonly ScreenId[]): number =>
  screens.reduce((sum, screen) => sum + (counts[screen]?.count ?? 0), 0);

export type RailCounts = Partial<Record<ScreenId, { count: number; labelKey: string }>>;

/** The rail's counts (zero counts left out) and the settings alert keys, for this viewer. */
export function useRailAlerts(
  viewer: RightsHolder | null,
  sources: { badges: readonly RailBadgeSource[]; alerts: readonly SettingsAlertSource[] } = { badges: RAIL_BADGE_SOURCES, alerts: SETTINGS_ALERT_SOURCES },
): { counts: RailCounts; settingsAlerts: string[] } {
  const { token } = useSession();
  const badges = viewer ? sources.badges.filter((source) => accessible(entryOf(source.screen), viewer)) : [];
  const alerts = viewer ? sources.alerts.filter((source) => source.concerns(viewer)) : [];
  const badgeAnswers = useQueries({
    queries: badges.map((source) => ({ queryKey: queryKey(source.key, token), queryFn: source.count, staleTime: BADGE_STALE_MS })),
  });
  const alertAnswers = useQueries({
    queries: alerts.map((source) => ({ queryKey: queryKey(source.key, token), queryFn: source.waiting, staleTime: BADGE_STALE_MS })),
  });
  const counts: RailCounts = {};
  badges.forEach((source, index) => {
    const count = badgeAnswers[index]?.data ?? 0;
    if (count > 0) counts[source.screen] = { count, labelKey: source.labelKey };
  });
  return { counts, settingsAlerts: alerts.filter((_, index) => alertAnswers[index]?.data === true).map((source) => source.labelKey) };
}

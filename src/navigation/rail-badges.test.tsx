import { renderHook, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { RightsHolder } from '../permissions/permissions.ts';
import { badgeText, hiddenBadgeSum, useRailAlerts, type RailBadgeSource, type SettingsAlertSource } from './rail-badges.ts';
import { queryWrapper } from '../testing/query-client.ts';

const badges: RailBadgeSource[] = [
  { screen: 'approvisionnement', labelKey: 'nav.to_order_badge', key: 'reorderSuggestions', count: async () => 4 },
  { screen: 'vatProofs', labelKey: 'nav.vat_proof_badge', key: 'vatProofs', count: async () => 0 },
  { screen: 'commandesClients', labelKey: 'nav.special_order_badge', key: 'specialOrders', count: async () => 130 },
];
const alerts: SettingsAlertSource[] = [
  { labelKey: 'nav.settings_alert', key: 'attestation', concerns: (viewer) => viewer.role === 'owner', waiting: async () => true },
  { labelKey: 'staff_time.nav_pending', key: 'staffRequests', concerns: (viewer) => viewer.permissions?.can_manage_staff_time === true, waiting: async () => true },
];

function alertsOf(viewer: RightsHolder | null) {
  const wrapper = queryWrapper();
  return renderHook(() => useRailAlerts(viewer, { badges, alerts }), { wrapper });
}

describe('rail badges and the settings alert', () => {
  it.each([
    [1, '1'],
    [99, '99'],
    [100, '99+'],
  ])('a count of %i reads %s', (count, text) => expect(badgeText(count)).toBe(text));

  it('a collapsed group sums the badges it hides', () => {
    const counts = { approvisionnement: { count: 4, labelKey: 'a' }, sorties: { count: 2, labelKey: 'b' }, clients: { count: 9, labelKey: 'c' } };
    expect(hiddenBadgeSum(counts, ['catalogue', 'sorties', 'approvisionnement'])).toBe(6);
  });

  it('fetches only what the viewer may see, and leaves zero counts out', async () => {
    const owner = alertsOf({ role: 'owner', permissions: {} });
    await waitFor(() => expect(owner.result.current.settingsAlerts).toHaveLength(1));
    expect(owner.result.current.settingsAlerts).toEqual(['nav.settings_alert']);
    expect(Object.keys(owner.result.current.counts).sort()).toEqual(['approvisionnement', 'commandesClients']);
    expect(owner.result.current.counts.commandesClients).toEqual({ count: 130, labelKey: 'nav.special_order_badge' });

    const operator = alertsOf({ role: 'operator', permissions: { can_manage_quotes: true, can_manage_staff_time: true } });
    await waitFor(() => expect(operator.result.current.settingsAlerts).toEqual(['staff_time.nav_pending']));
    expect(Object.keys(operator.result.current.counts)).toEqual(['commandesClients']);

    const nobody = alertsOf(null);
    expect(nobody.result.current).toEqual({ counts: {}, settingsAlerts: [] });
  });
});

import { describe, expect, it } from 'vitest';
import {
  dependants, discountPolicy, grantGroup, has, isOwner, maySeePurchasePrices, missingPrerequisites, permissionFlags,
  permissionGroups, prerequisites, withdrawGroup, type PermissionFlag,
} from './permissions.ts';

const operator = (permissions: Record<string, unknown>, discount_max_pct: number | null = null) => ({ role: 'operator' as const, permissions, discount_max_pct });

describe('has', () => {
  it.each([
    ['owner with no flags', { role: 'owner' as const, permissions: {} }, true],
    ['operator granted', operator({ can_sell: true }), true],
    ['operator with a string "true"', operator({ can_sell: 'true' }), false],
    ['operator without the flag', operator({}), false],
    ['nobody known yet', null, false],
  ])('%s', (_, viewer, expected) => expect(has(viewer, 'can_sell')).toBe(expected));

  it('masks purchase prices until the viewer is known and holds the right', () => {
    expect(maySeePurchasePrices(null)).toBe(false);
    expect(maySeePurchasePrices(operator({ can_view_purchase_prices: true }))).toBe(true);
    expect(isOwner(null)).toBe(false);
  });
});

describe('discount policy', () => {
  it.each([
    [{ role: 'owner' as const }, { kind: 'none' }],
    [operator({}, null), { kind: 'forbidden' }],
    [operator({}, 10), { kind: 'max_percent', percent: 10 }],
    [null, { kind: 'forbidden' }],
  ])('%j', (viewer, expected) => expect(discountPolicy(viewer)).toEqual(expected));
});

describe('prerequisites', () => {
  it('names what a flag needs and who needs it', () => {
    expect(missingPrerequisites(new Set(), 'can_capture_caution')).toEqual(['can_take_caution']);
    expect(dependants(new Set<PermissionFlag>(['can_sell', 'can_view_catalogue']), 'can_view_catalogue')).toEqual(['can_sell']);
  });

  it('has 33 flags, each prerequisite a flag', () => {
    expect(permissionFlags).toHaveLength(33);
    for (const needs of Object.values(prerequisites)) for (const flag of needs) expect(permissionFlags).toContain(flag);
  });

  it('grants a group in passes: each added flag opens the next', () => {
    const granted = grantGroup(new Set(), 'bookings');
    expect([...granted].sort()).toEqual([...permissionGroups.bookings].sort());
    // Selling needs the catalogue, from another group: only the session closing stands alone.
    expect([...grantGroup(new Set(), 'checkout')]).toEqual(['can_close_session']);
    const withCustomers = grantGroup(new Set<PermissionFlag>(['can_view_catalogue', 'can_view_customers', 'can_view_journal']), 'checkout');
    for (const flag of permissionGroups.checkout) expect(withCustomers.has(flag)).toBe(true);
  });

  it('withdraws a group in passes, keeping what another group still needs', () => {
    const all = new Set<PermissionFlag>([...permissionGroups.catalogue, 'can_sell']);
    const after = withdrawGroup(all, 'catalogue');
    expect([...after].sort()).toEqual(['can_sell', 'can_view_catalogue']);
    expect(withdrawGroup(new Set(permissionGroups.bookings), 'bookings').size).toBe(0);
  });

  it('reaches a fixed point: granting then withdrawing every group leaves nothing', () => {
    let granted = new Set<PermissionFlag>();
    for (let pass = 0; pass < 3; pass++) for (const group of Object.keys(permissionGroups) as (keyof typeof permissionGroups)[]) granted = grantGroup(granted, group);
    expect(granted.size).toBe(33);
    for (let pass = 0; pass < 3; pass++) for (const group of Object.keys(permissionGroups) as (keyof typeof permissionGroups)[]) granted = withdrawGroup(granted, group);
    expect(granted.size).toBe(0);
  });
});

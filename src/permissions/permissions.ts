/** The rights of a role: the flags, what each needs first, and the check every screen asks. */
import { discountPolicyOf, permissionFlags, permissionGroups, type DiscountPolicy, type PermissionFlag, type PermissionGroup } from '@tarvo/caisse-core';

export { permissionFlags, permissionGroups, type PermissionFlag, type PermissionGroup } from '@tarvo/caisse-core';

export const flagLabelKey = (flag: PermissionFlag) => `users.perm_${flag}`;
export const flagDescriptionKey = (flag: PermissionFlag) => `users.perm_${flag}_desc`;
export const groupTitleKey = (group: PermissionGroup) => `users.group_${group}`;

/** A flag can be granted only with these; a flag another granted flag needs cannot be withdrawn first. */
export const prerequisites: Partial<Record<PermissionFlag, readonly PermissionFlag[]>> = {
  can_view_stats: ['can_view_journal', 'can_view_catalogue', 'can_view_inventory'],
  can_refund: ['can_view_journal'],
  can_close_z: ['can_view_journal'],
  can_export_journal: ['can_view_journal'],
  can_adjust_stock: ['can_view_inventory', 'can_view_catalogue'],
  can_edit_catalogue: ['can_view_catalogue'],
  can_edit_customers: ['can_view_customers'],
  can_apply_promo_code: ['can_sell'],
  can_sell_off_catalogue: ['can_sell'],
  can_issue_invoice: ['can_view_customers'],
  can_manage_quotes: ['can_view_customers'],
  can_sell: ['can_view_catalogue'],
  can_manage_supply: ['can_view_catalogue', 'can_view_purchase_prices'],
  can_use_workshop: ['can_view_customers', 'can_view_catalogue'],
  can_manage_price_rules: ['can_view_catalogue', 'can_view_customers'],
  can_manage_stored_values: ['can_view_customers', 'can_view_journal'],
  can_exempt_vat: ['can_sell', 'can_view_customers'],
  can_trade_in: ['can_sell'],
  can_take_caution: ['can_view_reservations'],
  can_capture_caution: ['can_take_caution'],
};

/** The part of the viewer the checks read. */
export interface RightsHolder {
  role: 'owner' | 'operator';
  permissions?: Record<string, unknown>;
  discount_max_pct?: number | null;
}

/** Owners hold every flag; an operator only the flags set to exactly true. Nobody known holds none. */
export function has(viewer: RightsHolder | null, flag: PermissionFlag): boolean {
  if (!viewer) return false;
  return viewer.role === 'owner' || viewer.permissions?.[flag] === true;
}

export const isOwner = (viewer: RightsHolder | null): boolean => viewer?.role === 'owner';

/** The manual discount a viewer may give; while nobody is known, none. */
export function discountPolicy(viewer: RightsHolder | null): DiscountPolicy {
  return viewer ? discountPolicyOf(viewer) : { kind: 'forbidden' };
}

export function missingPrerequisites(granted: ReadonlySet<PermissionFlag>, flag: PermissionFlag): PermissionFlag[] {
  return (prerequisites[flag] ?? []).filter((needed) => !granted.has(needed));
}

/** The granted flags that need this one. */
export function dependants(granted: ReadonlySet<PermissionFlag>, flag: PermissionFlag): PermissionFlag[] {
  return permissionFlags.filter((other) => granted.has(other) && (prerequisites[other] ?? []).includes(flag));
}

/** Grants every flag of a group whose prerequisites are met, in passes until nothing changes. */
export function grantGroup(granted: ReadonlySet<PermissionFlag>, group: PermissionGroup): Set<PermissionFlag> {
  const result = new Set(granted);
  for (let changed = true; changed; ) {
    changed = false;
    for (const flag of permissionGroups[group]) {
      if (result.has(flag) || missingPrerequisites(result, flag).length > 0) continue;
      result.add(flag);
      changed = true;
    }
  }
  return result;
}

/** Withdraws every flag of a group that no granted flag still needs, in passes until nothing changes. */
export function withdrawGroup(granted: ReadonlySet<PermissionFlag>, group: PermissionGroup): Set<PermissionFlag> {
  const result = new Set(granted);
  for (let changed = true; changed; ) {
    changed = false;
    for (const flag of permissionGroups[group]) {
      if (!result.has(flag) || dependants(result, flag).length > 0) continue;
      result.delete(flag);
      changed = true;
    }
  }
  return result;
}

/** Purchase prices, supplier costs, margins and stock value show only with their right. */
export const maySeePurchasePrices = (viewer: RightsHolder | null): boolean => has(viewer, 'can_view_purchase_prices');

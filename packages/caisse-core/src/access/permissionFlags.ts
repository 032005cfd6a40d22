/**
 * The rights an operator's role may grant (owners hold them all), grouped and ordered as the
 * role editor shows them. The service checks them; the till uses them to hide what a role lacks.
 */
export const permissionGroups = {
  checkout: ['can_sell', 'can_sell_off_catalogue', 'can_exempt_vat', 'can_trade_in', 'can_refund', 'can_close_session'],
  bookings: ['can_view_reservations', 'can_take_caution', 'can_capture_caution'],
  catalogue: ['can_view_catalogue', 'can_edit_catalogue', 'can_manage_price_rules', 'can_view_inventory', 'can_adjust_stock'],
  supply: ['can_view_purchase_prices', 'can_manage_supply'],
  journal: ['can_view_journal', 'can_close_z', 'can_export_journal'],
  money: ['can_manage_cash', 'can_manage_cheques'],
  stats: ['can_view_stats'],
  customers: ['can_view_customers', 'can_edit_customers'],
  billing: ['can_issue_invoice', 'can_manage_quotes', 'can_manage_stored_values', 'can_email_documents'],
  workshop: ['can_use_workshop'],
  promo: ['can_apply_promo_code', 'can_manage_promo_codes'],
  team: ['can_manage_staff_time', 'can_manage_commissions'],
} as const;

export type PermissionGroup = keyof typeof permissionGroups;
export type PermissionFlag = (typeof permissionGroups)[PermissionGroup][number];

export const permissionFlags: readonly PermissionFlag[] = Object.values(permissionGroups).flat();

import { ApiError } from './errors.ts';
import type { Session } from './routes.ts';

/** The rights an operator's role may grant (owners hold them all). */
export const permissionFlags = [
  'can_sell', 'can_sell_off_catalogue', 'can_exempt_vat', 'can_trade_in', 'can_refund', 'can_close_session',
  'can_view_reservations', 'can_take_caution', 'can_capture_caution',
  'can_view_catalogue', 'can_edit_catalogue', 'can_manage_price_rules', 'can_view_inventory', 'can_adjust_stock',
  'can_view_purchase_prices', 'can_manage_supply',
  'can_view_journal', 'can_close_z', 'can_export_journal',
  'can_manage_cash', 'can_manage_cheques',
  'can_view_stats',
  'can_view_customers', 'can_edit_customers',
  'can_issue_invoice', 'can_manage_quotes', 'can_manage_stored_values', 'can_email_documents',
  'can_use_workshop',
  'can_apply_promo_code', 'can_manage_promo_codes',
  'can_manage_staff_time', 'can_manage_commissions',
] as const;

export type PermissionFlag = (typeof permissionFlags)[number];

/** Owners hold every right; an operator holds those its role grants. */
export const holdsPermission = (session: Session, flag: PermissionFlag): boolean => session.role === 'owner' || session.permissions[flag] === true;

export function requirePermission(session: Session, flag: PermissionFlag): void {
  if (holdsPermission(session, flag)) return;
  throw new ApiError(403, 'PERMISSION_DENIED', flag);
}

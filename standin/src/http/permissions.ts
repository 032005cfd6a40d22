import type { PermissionFlag } from '@tarvo/caisse-core';
import { ApiError } from './errors.ts';
import type { RouteContext, Session } from './routes.ts';

export { permissionFlags, type PermissionFlag } from '@tarvo/caisse-core';

/** Owners hold every right; an operator holds those its role grants. */
export const holdsPermission = (session: Session, flag: PermissionFlag): boolean => session.role === 'owner' || session.permissions[flag] === true;

export function requirePermission(session: Session, flag: PermissionFlag): void {
  if (holdsPermission(session, flag)) return;
  throw new ApiError(403, 'PERMISSION_DENIED', flag);
}

/** The shop named in the path (`:establishment`), which must be the session's own. */
export function pathShopOf(context: RouteContext): string {
  const establishmentId = context.session!.establishmentId;
  if (context.params.establishment !== establishmentId) throw new ApiError(404, 'ESTABLISHMENT_NOT_FOUND');
  return establishmentId;
}

import type { PermissionFlag } from '@tarvo/caisse-core';
import { ApiError } from './errors.ts';
import type { Session } from './routes.ts';

export { permissionFlags, type PermissionFlag } from '@tarvo/caisse-core';

/** Owners hold every right; an operator holds those its role grants. */
export const holdsPermission = (session: Session, flag: PermissionFlag): boolean => session.role === 'owner' || session.permissions[flag] === true;

export function requirePermission(session: Session, flag: PermissionFlag): void {
  if (holdsPermission(session, flag)) return;
  throw new ApiError(403, 'PERMISSION_DENIED', flag);
}

import { useMemo } from 'react';
import { useViewer, type Viewer } from '../services/session-queries.ts';
import { discountPolicy, has, isOwner, type PermissionFlag } from './permissions.ts';

/** The full viewer once GET `/users/me` answered; the operator known from a hand-over lacks the rights. */
export function useFullViewer(): Viewer | null {
  const viewer = useViewer();
  return viewer !== null && 'permissions' in viewer ? (viewer as Viewer) : null;
}

/** The checks of the viewer in place; every check answers false until the viewer is known. */
export function usePermissions() {
  const viewer = useFullViewer();
  return useMemo(
    () => ({
      viewer,
      known: viewer !== null,
      has: (flag: PermissionFlag) => has(viewer, flag),
      isOwner: isOwner(viewer),
      discount: discountPolicy(viewer),
    }),
    [viewer],
  );
}

// The workshop's and the rentals' statistics. This service keeps no repair orders, quotes, rental
// bookings or returns yet: every answer says `recorded: false` and carries no figure, so the till
// shows that nothing is recorded rather than zeros that would read as a quiet period. The `now`
// answers also say whether the shop runs that activity at all (`offered`), which decides its tab.

import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { route, type RouteContext } from '../http/routes.ts';
import { statsWindowOf } from './sealed-sales.ts';

const read = { method: 'GET' as const, access: 'session' as const, permission: 'can_view_stats' as const };
const shopOf = (context: RouteContext<unknown>) => context.session!.establishmentId;

function runsWorkshop(db: Db, shopId: string): boolean {
  const row = db.prepare('SELECT trades FROM establishments WHERE id = ?').get(shopId) as { trades: string } | undefined;
  return row !== undefined && (JSON.parse(row.trades) as string[]).includes('workshop');
}

const rents = (db: Db, shopId: string): boolean =>
  db.prepare('SELECT 1 FROM products WHERE establishment_id = ? AND for_rental = 1 LIMIT 1').get(shopId) !== undefined;

/** A period answer: the window as checked against the viewer's look-back, and nothing recorded in it. */
const periodAnswer = (context: RouteContext<unknown>) => {
  const window = statsWindowOf(context);
  return { body: { from: window.from, to: window.to, recorded: false } };
};

export const activityStatsRoutes = [
  route({ ...read, path: '/stats/workshop/now', handle: (context) => ({ body: { offered: runsWorkshop(context.services.db, shopOf(context)), recorded: false } }) }),
  route({ ...read, path: '/stats/workshop', handle: periodAnswer }),
  route({ ...read, path: '/stats/workshop/mechanics', handle: periodAnswer }),
  route({
    ...read,
    path: '/stats/workshop/fleet',
    handle(context) {
      // The rental fleet's upkeep is an owner's figure.
      if (context.session!.role !== 'owner') throw new ApiError(403, 'PERMISSION_DENIED', 'owner');
      return periodAnswer(context);
    },
  }),
  route({ ...read, path: '/stats/rentals/now', handle: (context) => ({ body: { offered: rents(context.services.db, shopOf(context)), recorded: false } }) }),
  route({ ...read, path: '/stats/rentals', handle: periodAnswer }),
];

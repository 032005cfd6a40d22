// The statistics of the shop: what it sold over a window, computed from its sealed sales.

import { ApiError } from '../http/errors.ts';
import { route, type RouteContext } from '../http/routes.ts';
import { BREAKDOWN_AXES, breakdownOf, operatorsOf, registersOf, summaryOf, type BreakdownAxis } from './figures.ts';
import { maySeeCosts, statsWindowOf } from './sealed-sales.ts';

const read = { method: 'GET' as const, access: 'session' as const, permission: 'can_view_stats' as const };
const shopOf = (context: RouteContext<unknown>) => context.session!.establishmentId;

function axisOf(query: URLSearchParams): BreakdownAxis {
  const by = query.get('by') ?? '';
  if (!(BREAKDOWN_AXES as readonly string[]).includes(by)) throw new ApiError(400, 'INVALID_BY');
  return by as BreakdownAxis;
}

export const statsRoutes = [
  route({
    ...read,
    path: '/stats/summary',
    handle: (context) => ({ body: summaryOf(context.services.db, shopOf(context), statsWindowOf(context), maySeeCosts(context)) }),
  }),
  route({
    ...read,
    path: '/stats/breakdown',
    handle(context) {
      const by = axisOf(context.query);
      return { body: breakdownOf(context.services.db, shopOf(context), statsWindowOf(context), by, maySeeCosts(context)) };
    },
  }),
  route({
    ...read,
    path: '/stats/operators',
    handle: (context) => ({ body: operatorsOf(context.services.db, shopOf(context), statsWindowOf(context)) }),
  }),
  route({
    ...read,
    path: '/stats/registers',
    handle: (context) => ({ body: registersOf(context.services.db, shopOf(context), statsWindowOf(context)) }),
  }),
];

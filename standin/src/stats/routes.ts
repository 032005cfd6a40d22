// The statistics of the shop: what it sold over a window, computed from its sealed sales.

import { shopCategories, treeLocaleOf } from '../catalogue/taxonomy/tree.ts';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { route, type RouteContext } from '../http/routes.ts';
import { activityStatsRoutes } from './activity-tabs.ts';
import { BREAKDOWN_AXES, breakdownOf, operatorsOf, registersOf, summaryOf, type BreakdownAxis } from './figures.ts';
import { maySeeCosts, statsWindowOf } from './sealed-sales.ts';

const read = { method: 'GET' as const, access: 'session' as const, permission: 'can_view_stats' as const };
const shopOf = (context: RouteContext<unknown>) => context.session!.establishmentId;

function axisOf(query: URLSearchParams): BreakdownAxis {
  const by = query.get('by') ?? '';
  if (!(BREAKDOWN_AXES as readonly string[]).includes(by)) throw new ApiError(400, 'INVALID_BY');
  return by as BreakdownAxis;
}

/** The names of the shop's categories in the viewer's language, by code. */
function categoryNames(db: Db, shopId: string, userId: string): Map<string, string> {
  const inUse = db.prepare('SELECT DISTINCT category_code FROM products WHERE establishment_id = ? AND category_code IS NOT NULL').pluck().all(shopId) as string[];
  const user = db.prepare('SELECT locale FROM users WHERE id = ?').get(userId) as { locale: string } | undefined;
  return new Map(shopCategories(treeLocaleOf(user?.locale ?? null), [], new Set(inUse)).map((category) => [category.code, category.label]));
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
      const { db } = context.services;
      const names = by === 'category' ? categoryNames(db, shopOf(context), context.session!.userId) : new Map<string, string>();
      return { body: breakdownOf(db, shopOf(context), statsWindowOf(context), by, maySeeCosts(context), (code) => names.get(code) ?? code) };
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
  ...activityStatsRoutes,
];

import { dayNumber } from '@tarvo/caisse-core';
import { ApiError } from '../../http/errors.ts';
import { route, type Route, type RouteContext } from '../../http/routes.ts';
import { readProduct } from './store.ts';

// What the catalogue reads of the till's sales. This stand-in records no sales yet, so every
// answer is the true one, empty; the requests are still judged as the service judges them.

const SALE_SORTS = ['date', 'quantity', 'amount'] as const;
const MAX_PAGE_SIZE = 200;

const read = { access: 'session' as const, permission: 'can_view_catalogue' as const };
const shopOf = (context: RouteContext<unknown>) => context.session!.establishmentId;

function period(query: URLSearchParams): { from: string; to: string } {
  const from = query.get('from') ?? '';
  const to = query.get('to') ?? '';
  const first = dayNumber(from);
  const last = dayNumber(to);
  if (first === null || last === null || last < first) throw new ApiError(400, 'INVALID_PERIOD');
  return { from, to };
}

function whole(query: URLSearchParams, name: string, fallback: number, max: number): number {
  const text = query.get(name);
  if (text === null) return fallback;
  const value = Number(text);
  if (!Number.isInteger(value) || value < 1 || value > max) throw new ApiError(400, `INVALID_${name.toUpperCase()}`);
  return value;
}

function oneOf<T extends string>(query: URLSearchParams, name: string, values: readonly T[], fallback: T): T {
  const text = query.get(name) ?? fallback;
  if (!(values as readonly string[]).includes(text)) throw new ApiError(400, `INVALID_${name.toUpperCase()}`);
  return text as T;
}

export const productSalesRoutes: Route[] = [
  route({
    ...read,
    method: 'GET',
    path: '/products/:id/sales-stats',
    handle(context) {
      readProduct(context.services.db, shopOf(context), context.params.id!);
      return { body: { ...period(context.query), quantity: 0, sale_count: 0, revenue_ttc_cents: 0 } };
    },
  }),
  route({
    ...read,
    method: 'GET',
    path: '/products/:id/sales',
    handle(context) {
      readProduct(context.services.db, shopOf(context), context.params.id!);
      const { query } = context;
      const page = whole(query, 'page', 1, Number.MAX_SAFE_INTEGER);
      const pageSize = whole(query, 'page_size', 50, MAX_PAGE_SIZE);
      return {
        body: { ...period(query), sort: oneOf(query, 'sort', SALE_SORTS, 'date'), dir: oneOf(query, 'dir', ['asc', 'desc'], 'desc'), page, page_size: pageSize, total: 0, items: [] },
      };
    },
  }),
  route({ ...read, method: 'GET', path: '/products/usage', handle: () => ({ body: { counts: {} } }) }),
  route({ ...read, method: 'GET', path: '/products/free-sale/recent', handle: () => ({ body: { items: [] } }) }),
  route({
    ...read,
    method: 'GET',
    path: '/products/by-platform',
    handle(context) {
      const kind = context.query.get('kind');
      const id = context.query.get('id');
      if (!kind || !id) throw new ApiError(400, 'INVALID_PLATFORM_REFERENCE');
      // No article of this stand-in is linked to the rental platform.
      throw new ApiError(404, 'PRODUCT_NOT_FOUND');
    },
  }),
];

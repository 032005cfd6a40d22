import { businessDayOf, dayNumber } from '@tarvo/caisse-core';
import type { Db } from '../../db/database.ts';
import { ApiError } from '../../http/errors.ts';
import { route, type Route, type RouteContext } from '../../http/routes.ts';
import { establishmentLocaleOf } from '../../routes/legal-identity.ts';
import { readProduct } from './store.ts';

// What the catalogue reads of the till's sales: the recorded sale lines of an article, over a
// period of the shop's business days.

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

/** One line of a recorded sale that holds the article. */
interface ArticleSaleLine {
  sale_id: string;
  receipt_number: string;
  sold_at: string;
  variant_id: string | null;
  variant_label: string | null;
  quantity: number;
  unit_ttc_cents: number;
  line_ttc_cents: number;
}

/** The article's sale lines whose sale falls on a business day of the period, in the shop's time zone. */
function saleLinesOf(db: Db, shopId: string, productId: string, { from, to }: { from: string; to: string }): ArticleSaleLine[] {
  const { timezone } = establishmentLocaleOf(db, shopId);
  const lines = db
    .prepare(
      `SELECT s.id AS sale_id, s.receipt_number, s.created_at AS sold_at, l.variant_id, l.variant_label, l.quantity, l.unit_ttc_cents, l.line_ttc_cents
         FROM sale_lines l JOIN sales s ON s.id = l.sale_id
        WHERE s.establishment_id = ? AND l.product_id = ? AND l.stored_value = 0
        ORDER BY s.created_at, l.position`,
    )
    .all(shopId, productId) as ArticleSaleLine[];
  return lines.filter((line) => {
    const day = businessDayOf(new Date(line.sold_at), timezone);
    return day >= from && day <= to;
  });
}

const SORT_KEYS: Record<(typeof SALE_SORTS)[number], (line: ArticleSaleLine) => number | string> = {
  date: (line) => line.sold_at,
  quantity: (line) => line.quantity,
  amount: (line) => line.line_ttc_cents,
};

export const productSalesRoutes: Route[] = [
  route({
    ...read,
    method: 'GET',
    path: '/products/:id/sales-stats',
    handle(context) {
      const { db } = context.services;
      readProduct(db, shopOf(context), context.params.id!);
      const range = period(context.query);
      const lines = saleLinesOf(db, shopOf(context), context.params.id!, range);
      return {
        body: {
          ...range,
          quantity: lines.reduce((sum, line) => sum + line.quantity, 0),
          sale_count: new Set(lines.map((line) => line.sale_id)).size,
          revenue_ttc_cents: lines.reduce((sum, line) => sum + line.line_ttc_cents, 0),
        },
      };
    },
  }),
  route({
    ...read,
    method: 'GET',
    path: '/products/:id/sales',
    handle(context) {
      const { db } = context.services;
      readProduct(db, shopOf(context), context.params.id!);
      const { query } = context;
      const range = period(query);
      const page = whole(query, 'page', 1, Number.MAX_SAFE_INTEGER);
      const pageSize = whole(query, 'page_size', 50, MAX_PAGE_SIZE);
      const sort = oneOf(query, 'sort', SALE_SORTS, 'date');
      const dir = oneOf(query, 'dir', ['asc', 'desc'], 'desc');
      const key = SORT_KEYS[sort];
      const order = dir === 'asc' ? 1 : -1;
      // Ties keep the order of sale, so that a page never repeats or skips a line.
      const lines = saleLinesOf(db, shopOf(context), context.params.id!, range)
        .map((line, index) => ({ line, index }))
        .sort((a, b) => {
          const [left, right] = [key(a.line), key(b.line)];
          return (left < right ? -1 : left > right ? 1 : a.index - b.index) * order;
        })
        .map(({ line }) => line);
      const items = lines.slice((page - 1) * pageSize, page * pageSize);
      return { body: { ...range, sort, dir, page, page_size: pageSize, total: lines.length, items } };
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

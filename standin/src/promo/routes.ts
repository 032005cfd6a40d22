// The promo-code endpoints of a shop: the owner's list, creation, archiving and usage, and the
// codes a till may offer.

import { dayNumber, nextDay, PROMO_CODE_FILTERS, promoCodeInputSchema, startOfDayIn, type PromoCodeFilter } from '@tarvo/caisse-core';
import { ApiError } from '../http/errors.ts';
import { validate } from '../http/body.ts';
import { route, type Route, type RouteContext } from '../http/routes.ts';
import { shopTimeZone } from '../priceRules/shop-clock.ts';
import { createPromoCode, findPromoCode, listPromoCodes, presentPromoCode, promoCodeUsage, setPromoCodeArchived, type PromoCodeRow } from './promo-codes.ts';
import { pathShopOf } from '../http/permissions.ts';

const BASE = '/establishments/:establishment/promo-codes';
const MANAGE = 'can_manage_promo_codes' as const;
const session = { access: 'session' as const };
const USAGE_LIMIT_MAX = 500;


function filterOf(query: URLSearchParams): PromoCodeFilter {
  const value = query.get('filter') ?? 'active';
  if (!(PROMO_CODE_FILTERS as readonly string[]).includes(value)) throw new ApiError(400, 'INVALID_PROMO_CODE', 'filter: active, archived or all');
  return value as PromoCodeFilter;
}

function whole(query: URLSearchParams, name: string, fallback: number, max: number, code: string): number {
  const text = query.get(name);
  if (text === null) return fallback;
  const value = Number(text);
  if (!/^\d+$/.test(text) || value > max) throw new ApiError(400, code, name);
  return value;
}

/** A shop day of the query as the instant it starts (`to` is the start of the day after). */
function dayBound(context: RouteContext, establishmentId: string, name: 'from' | 'to'): string | null {
  const day = context.query.get(name);
  if (day === null || day === '') return null;
  if (dayNumber(day) === null) throw new ApiError(400, 'INVALID_PERIOD', name);
  return startOfDayIn(name === 'to' ? nextDay(day) : day, shopTimeZone(context.services.db, establishmentId)).toISOString();
}

function onCode(context: RouteContext, write: (code: PromoCodeRow, at: string) => void) {
  const establishmentId = pathShopOf(context);
  const code = findPromoCode(context.services.db, establishmentId, context.params.code!);
  write(code, context.services.now().toISOString());
  return { body: presentPromoCode(findPromoCode(context.services.db, establishmentId, code.id)) };
}

export const promoCodeRoutes: readonly Route[] = [
  route({
    ...session,
    method: 'GET',
    path: BASE,
    permission: MANAGE,
    handle: (context) => ({ body: listPromoCodes(context.services.db, pathShopOf(context), filterOf(context.query)).map(presentPromoCode) }),
  }),
  route({
    ...session,
    method: 'GET',
    path: `${BASE}/available`,
    permission: 'can_apply_promo_code',
    // What the till may offer: every code not archived, with its uses, so it can say why one does not apply.
    handle: (context) => ({ body: listPromoCodes(context.services.db, pathShopOf(context), 'active').map(presentPromoCode) }),
  }),
  route({
    ...session,
    method: 'GET',
    path: `${BASE}/:code`,
    permission: MANAGE,
    handle: (context) => ({ body: presentPromoCode(findPromoCode(context.services.db, pathShopOf(context), context.params.code!)) }),
  }),
  route({
    ...session,
    method: 'POST',
    path: BASE,
    permission: MANAGE,
    handle(context) {
      const establishmentId = pathShopOf(context);
      const input = validate(promoCodeInputSchema, context.body);
      const code = createPromoCode(context.services.db, establishmentId, input, context.session!.userId, context.services.now().toISOString());
      return { status: 201, body: presentPromoCode(code) };
    },
  }),
  route({
    ...session,
    method: 'POST',
    path: `${BASE}/:code/archive`,
    permission: MANAGE,
    handle: (context) => onCode(context, (code, at) => setPromoCodeArchived(context.services.db, code, code.archived_at ?? at)),
  }),
  route({
    ...session,
    method: 'POST',
    path: `${BASE}/:code/unarchive`,
    permission: MANAGE,
    handle: (context) => onCode(context, (code) => setPromoCodeArchived(context.services.db, code, null)),
  }),
  route({
    ...session,
    method: 'GET',
    path: `${BASE}/:code/usage`,
    permission: MANAGE,
    handle(context) {
      const establishmentId = pathShopOf(context);
      const code = findPromoCode(context.services.db, establishmentId, context.params.code!);
      const window = {
        from: dayBound(context, establishmentId, 'from'),
        to: dayBound(context, establishmentId, 'to'),
        limit: whole(context.query, 'limit', 15, USAGE_LIMIT_MAX, 'INVALID_LIMIT'),
        offset: whole(context.query, 'offset', 0, Number.MAX_SAFE_INTEGER, 'INVALID_OFFSET'),
      };
      return { body: promoCodeUsage(context.services.db, code.id, window) };
    },
  }),
];


import { LANGUAGE_CODES } from '@tarvo/caisse-core';
import { z } from 'zod';
import type { Db } from '../db/database.ts';
import { issueSessionToken } from '../http/authentication.ts';
import { ApiError } from '../http/errors.ts';
import { holdsPermission, permissionFlags } from '../http/permissions.ts';
import { route } from '../http/routes.ts';
import { activeShopsOf, isActiveMember, userById } from './accounts.ts';

const localePatch = z.object({
  locale: z.enum(LANGUAGE_CODES, { message: 'LOCALE_INVALID' }),
});
const establishmentSwitch = z.object({
  establishment_id: z.string({ message: 'ESTABLISHMENT_REQUIRED' }).min(1, 'ESTABLISHMENT_REQUIRED').max(100, 'ESTABLISHMENT_INVALID'),
});

/** The viewer, their shops and the shop profile. */
export const identityRoutes = [
  route({
    method: 'GET',
    path: '/users/me',
    access: 'session',
    handle({ services, session }) {
      const user = userById(services, session!.userId)!;
      // Locking makes sense once somebody of the shop (the real one, in training too) can take the counter back by code.
      const pinHolder = services.db
        .prepare("SELECT 1 FROM memberships WHERE establishment_id = ? AND status = 'active' AND pin_hash IS NOT NULL")
        .get(session!.registerShopId);
      const limits = services.db
        .prepare('SELECT stats_scope_days, discount_max_pct FROM memberships WHERE user_id = ? AND establishment_id = ?')
        .get(session!.userId, session!.registerShopId) as { stats_scope_days: number; discount_max_pct: number | null } | undefined;
      const permissions = Object.fromEntries(
        permissionFlags.map((flag) => [flag, holdsPermission(session!, flag)]),
      );
      return {
        body: {
          id: user.id,
          first_name: user.first_name,
          last_name: user.last_name,
          name: `${user.first_name} ${user.last_name}`.trim(),
          email: user.email,
          avatar_hue: user.avatar_hue ?? 160,
          role: session!.role,
          permissions,
          stats_scope_days: limits?.stats_scope_days ?? 30,
          discount_max_pct: limits?.discount_max_pct ?? null,
          locale: user.locale,
          pin_switch_available: pinHolder !== undefined,
        },
      };
    },
  }),
  route({
    method: 'PATCH',
    path: '/users/me',
    access: 'session',
    whileShopInactive: true,
    body: localePatch,
    handle({ services, session, body }) {
      services.db.prepare('UPDATE users SET locale = ? WHERE id = ?').run(body.locale, session!.userId);
      return { body: { locale: body.locale } };
    },
  }),
  route({
    method: 'GET',
    path: '/users/me/establishments',
    access: 'session',
    handle({ services, session }) {
      const shops = activeShopsOf(services, session!.userId);
      return { body: shops.map((shop) => ({ ...shop, is_current: shop.id === session!.establishmentId })) };
    },
  }),
  route({
    method: 'POST',
    path: '/users/me/establishment',
    access: 'session',
    whileShopInactive: true,
    body: establishmentSwitch,
    handle({ services, session, body }) {
      if (!isActiveMember(services, session!.userId, body.establishment_id)) throw new ApiError(403, 'NOT_MEMBER_OF_ESTABLISHMENT');
      const token = issueSessionToken(services, { userId: session!.userId, establishmentId: body.establishment_id, email: session!.email });
      return { body: { access_token: token } };
    },
  }),
  route({
    method: 'GET',
    path: '/establishments/me',
    access: 'session',
    handle({ services, session }) {
      const shop = services.db
        .prepare(
          `SELECT id, name, commercial_name, currency, locale, legal_country_code, operating_status
             FROM establishments WHERE id = ?`,
        )
        .get(session!.establishmentId);
      return {
        body: {
          ...(shop as object),
          went_live_at: wentLiveAt(services.db, session!.establishmentId),
          licence_number: licenceNumberOf(services.db, session!.establishmentId),
          logo_url: null,
        },
      };
    },
  }),
];

/**
 * The shop's licence number ("TVC-" and six digits), given the first time it is asked for; a
 * training twin shows its real shop's.
 */
export function licenceNumberOf(db: Db, establishmentId: string): string {
  const { shop } = db.prepare('SELECT COALESCE(training_twin_of, id) AS shop FROM establishments WHERE id = ?').get(establishmentId) as { shop: string };
  const given = db.prepare('SELECT licence_number FROM establishments WHERE id = ?').get(shop) as { licence_number: string | null };
  if (given.licence_number) return given.licence_number;
  const { count } = db.prepare('SELECT COUNT(*) AS count FROM establishments WHERE licence_number IS NOT NULL').get() as { count: number };
  const licence = `TVC-${String(count + 1).padStart(6, '0')}`;
  db.prepare('UPDATE establishments SET licence_number = ? WHERE id = ?').run(licence, shop);
  return licence;
}

/** When the shop went live, or null; a training twin trades as its real shop does. */
export function wentLiveAt(db: Db, establishmentId: string): string | null {
  const row = db
    .prepare(
      `SELECT COALESCE(real.went_live_at, shop.went_live_at) AS went_live_at
         FROM establishments shop LEFT JOIN establishments real ON real.id = shop.training_twin_of
        WHERE shop.id = ?`,
    )
    .get(establishmentId) as { went_live_at: string | null } | undefined;
  return row?.went_live_at ?? null;
}

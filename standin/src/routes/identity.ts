import { z } from 'zod';
import { issueSessionToken } from '../http/authentication.ts';
import { ApiError } from '../http/errors.ts';
import { permissionFlags } from '../http/permissions.ts';
import { route } from '../http/routes.ts';
import { verifyPassword } from '../security/passwords.ts';

const login = z.object({
  email: z.string({ message: 'EMAIL_REQUIRED' }).trim().min(1, 'EMAIL_REQUIRED').max(320, 'EMAIL_INVALID'),
  password: z.string({ message: 'PASSWORD_REQUIRED' }).min(1, 'PASSWORD_REQUIRED').max(1024, 'PASSWORD_INVALID'),
  stay_signed_in: z.boolean({ message: 'INVALID_STAY_SIGNED_IN' }).optional(),
});

interface UserRow {
  id: string;
  email: string;
  first_name: string;
  last_name: string;
  password_hash: string | null;
  locale: string;
  status: string;
}

/** E-mail sign-in, the viewer and the shop profile. */
export const identityRoutes = [
  route({
    method: 'POST',
    path: '/auth/login',
    access: 'public',
    body: login,
    handle({ services, body }) {
      const user = services.db.prepare('SELECT * FROM users WHERE email = ?').get(body.email) as UserRow | undefined;
      if (!user || !verifyPassword(body.password, user.password_hash)) throw new ApiError(401, 'INVALID_CREDENTIALS');
      if (user.status !== 'active') throw new ApiError(403, 'ACCOUNT_DISABLED');
      const shops = services.db
        .prepare("SELECT establishment_id AS id FROM memberships WHERE user_id = ? AND status = 'active'")
        .all(user.id) as { id: string }[];
      if (shops.length === 0) throw new ApiError(403, 'NOT_MEMBER_OF_ESTABLISHMENT');
      if (shops.length > 1) throw new ApiError(501, 'ESTABLISHMENT_PICK_UNSUPPORTED', 'this stand-in seeds one shop per account');
      const token = issueSessionToken(services, { userId: user.id, establishmentId: shops[0]!.id, email: user.email });
      return { body: { access_token: token, locale: user.locale } };
    },
  }),
  route({
    method: 'GET',
    path: '/users/me',
    access: 'session',
    handle({ services, session }) {
      const user = services.db.prepare('SELECT * FROM users WHERE id = ?').get(session!.userId) as UserRow;
      const permissions = Object.fromEntries(
        permissionFlags.map((flag) => [flag, session!.role === 'owner' || session!.permissions[flag] === true]),
      );
      return {
        body: {
          id: user.id,
          first_name: user.first_name,
          last_name: user.last_name,
          name: `${user.first_name} ${user.last_name}`.trim(),
          email: user.email,
          role: session!.role,
          permissions,
          locale: user.locale,
        },
      };
    },
  }),
  route({
    method: 'GET',
    path: '/establishments/me',
    access: 'session',
    handle({ services, session }) {
      const shop = services.db
        .prepare(
          `SELECT id, name, commercial_name, currency, locale, legal_country_code, operating_status, went_live_at
             FROM establishments WHERE id = ?`,
        )
        .get(session!.establishmentId);
      return { body: { ...(shop as object), logo_url: null } };
    },
  }),
];

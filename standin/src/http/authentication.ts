import type { IncomingMessage } from 'node:http';
import { lookUpRegisterToken } from '../security/register-tokens.ts';
import { checkSessionToken, signSessionToken, type SessionClaims } from '../security/tokens.ts';
import { ApiError } from './errors.ts';
import type { RegisterIdentity, Services, Session } from './routes.ts';

export function bearerToken(request: IncomingMessage): string | null {
  const header = request.headers.authorization ?? '';
  const match = /^Bearer (\S+)$/.exec(header);
  return match ? match[1]! : null;
}

const seconds = (date: Date) => Math.floor(date.getTime() / 1000);

export function issueSessionToken(
  services: Services,
  identity: { userId: string; establishmentId: string; email: string },
  notBefore = 0,
): string {
  const iat = Math.max(seconds(services.now()), notBefore);
  return signSessionToken(services.signingKey, {
    sub: identity.userId,
    establishmentId: identity.establishmentId,
    email: identity.email,
    iat,
    exp: iat + services.settings.tokenLifetimeSeconds,
  });
}

interface MemberRow {
  userStatus: string;
  email: string;
  role: 'owner' | 'operator' | null;
  permissions: string | null;
  membershipStatus: string | null;
  operatingStatus: string | null;
}

export interface Authenticated {
  session: Session;
  shopActive: boolean;
  /** A fresh token when the one presented is close to its end. */
  renewedToken: string | null;
}

/** Checks a bearer session token against the signing key and the current state of the account. */
export function authenticateSession(services: Services, request: IncomingMessage): Authenticated {
  const token = bearerToken(request);
  if (!token) throw new ApiError(401, 'Unauthorized');
  const now = seconds(services.now());
  const check = checkSessionToken(services.signingKey, token, now);
  if (!check.valid) throw new ApiError(401, check.reason === 'expired' ? 'SESSION_EXPIRED' : 'Unauthorized');
  const claims: SessionClaims = check.claims;
  const row = services.db
    .prepare(
      `SELECT u.status AS userStatus, u.email, m.role, m.permissions, m.status AS membershipStatus,
              e.operating_status AS operatingStatus
         FROM users u
         LEFT JOIN memberships m ON m.user_id = u.id AND m.establishment_id = ?
         LEFT JOIN establishments e ON e.id = m.establishment_id
        WHERE u.id = ?`,
    )
    .get(claims.establishmentId, claims.sub) as MemberRow | undefined;
  if (!row) throw new ApiError(401, 'ACCOUNT_NOT_FOUND');
  if (row.userStatus !== 'active') throw new ApiError(401, 'ACCOUNT_DISABLED');
  if (!row.role || row.membershipStatus !== 'active') throw new ApiError(401, 'ESTABLISHMENT_ACCESS_REVOKED');
  const session: Session = {
    userId: claims.sub,
    establishmentId: claims.establishmentId,
    email: row.email,
    role: row.role,
    permissions: JSON.parse(row.permissions ?? '{}') as Session['permissions'],
  };
  const renewedToken =
    claims.exp - now < services.settings.renewWithinSeconds
      ? issueSessionToken(services, { userId: session.userId, establishmentId: session.establishmentId, email: session.email }, claims.iat + 1)
      : null;
  return { session, shopActive: (row.operatingStatus ?? 'active') === 'active', renewedToken };
}

/**
 * The till named by a register token. A token superseded by a take-over answers 409 so that the
 * old till forgets its identity; an unknown token names no till.
 */
export function identifyRegister(services: Services, token: string | undefined): RegisterIdentity | null {
  if (!token) return null;
  const found = lookUpRegisterToken(services.db, token);
  if (found.state === 'superseded') throw new ApiError(409, 'REGISTER_TAKEN_OVER');
  return found.state === 'current' ? found.register : null;
}

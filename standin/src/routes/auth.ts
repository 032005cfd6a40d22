import type { IncomingMessage } from 'node:http';
import { z } from 'zod';
import { issueSessionToken } from '../http/authentication.ts';
import { ApiError } from '../http/errors.ts';
import { route, type Services } from '../http/routes.ts';
import { hashPassword, verifyPassword } from '../security/passwords.ts';
import { lookUpRegisterToken } from '../security/register-tokens.ts';
import { hashSecret, newSecret } from '../security/secrets.ts';
import { activeShopsOf, isActiveMember, userByEmail, userById, type UserRow } from './accounts.ts';
import { issueResidentSecret } from './resident.ts';

const LOGIN_WINDOW_MS = 15 * 60_000;
/** Wrong passwords for one address from one client within the window. */
const LOGIN_FAILURES_ALLOWED = 10;
/** Wrong passwords from one client, whatever the addresses tried, within the window. */
const CLIENT_FAILURES_ALLOWED = 50;
const TICKET_LIFETIME_MS = 5 * 60_000;

const login = z.object({
  email: z.string({ message: 'EMAIL_REQUIRED' }).trim().min(1, 'EMAIL_REQUIRED').max(320, 'EMAIL_INVALID'),
  password: z.string({ message: 'PASSWORD_REQUIRED' }).min(1, 'PASSWORD_REQUIRED').max(1024, 'PASSWORD_INVALID'),
  stay_signed_in: z.boolean({ message: 'INVALID_STAY_SIGNED_IN' }).optional(),
});

const pickEstablishment = z.object({
  ticket: z.string({ message: 'TICKET_REQUIRED' }).min(1, 'TICKET_REQUIRED').max(200, 'TICKET_INVALID'),
  establishment_id: z.string({ message: 'ESTABLISHMENT_REQUIRED' }).min(1, 'ESTABLISHMENT_REQUIRED').max(100, 'ESTABLISHMENT_INVALID'),
});

/** The client a sign-in comes from: the peer address of its connection. */
const clientAddressOf = (request: IncomingMessage): string => request.socket.remoteAddress ?? '';

/**
 * Too many wrong passwords lock out the client that typed them, never the account: failures count
 * per e-mail address and client together, and per client across addresses (someone trying many
 * accounts). Nobody elsewhere can lock a known account out by failing on purpose.
 */
function checkLoginRate(services: Services, email: string, client: string): void {
  const since = new Date(services.now().getTime() - LOGIN_WINDOW_MS).toISOString();
  services.db.prepare('DELETE FROM login_failures WHERE failed_at < ?').run(since);
  const { forAccount, forClient } = services.db
    .prepare('SELECT count(CASE WHEN email = ? THEN 1 END) AS forAccount, count(*) AS forClient FROM login_failures WHERE client_address = ?')
    .get(email, client) as { forAccount: number; forClient: number };
  if (forAccount >= LOGIN_FAILURES_ALLOWED || forClient >= CLIENT_FAILURES_ALLOWED) throw new ApiError(429, 'LOGIN_RATE_LIMITED');
}

let unknownAccountHash: string | null = null;

/**
 * What a password is checked against when no account has the address (or it has no password yet):
 * a hash of the same kind, so that an unknown address costs the same time as a known one and the
 * answer's delay tells nothing.
 */
function hashForUnknownAccounts(): string {
  unknownAccountHash ??= hashPassword(newSecret());
  return unknownAccountHash;
}

/** The till's current register in that shop, from the `X-Register` header of a sign-in. */
function signingInRegister(services: Services, request: IncomingMessage, establishmentId: string): string | null {
  const header = request.headers['x-register'];
  const token = Array.isArray(header) ? header[0] : header;
  if (!token) return null;
  const found = lookUpRegisterToken(services.db, token);
  return found.state === 'current' && found.register.establishmentId === establishmentId ? found.register.id : null;
}

function sessionReply(services: Services, request: IncomingMessage, user: UserRow, establishmentId: string, stay: boolean) {
  const token = issueSessionToken(services, { userId: user.id, establishmentId, email: user.email });
  const registerId = stay ? signingInRegister(services, request, establishmentId) : null;
  const residentSecret = registerId ? issueResidentSecret(services, registerId, user.id) : undefined;
  return { body: { access_token: token, locale: user.locale, ...(residentSecret ? { resident_secret: residentSecret } : {}) } };
}

/** E-mail sign-in, with a choice of shop for accounts that work in several. */
export const authRoutes = [
  route({
    method: 'POST',
    path: '/auth/login',
    access: 'public',
    body: login,
    handle({ services, body, request }) {
      const client = clientAddressOf(request);
      checkLoginRate(services, body.email, client);
      const user = userByEmail(services, body.email);
      const passwordMatches = verifyPassword(body.password, user?.password_hash ?? hashForUnknownAccounts());
      if (!user || !passwordMatches) {
        services.db.prepare('INSERT INTO login_failures (email, client_address, failed_at) VALUES (?, ?, ?)').run(body.email, client, services.now().toISOString());
        // Answered rather than thrown, so that the counted failure is committed with the refusal.
        return { status: 401, body: { message: 'INVALID_CREDENTIALS' } };
      }
      if (user.status !== 'active') throw new ApiError(403, 'ACCOUNT_DISABLED');
      const shops = activeShopsOf(services, user.id);
      if (shops.length === 0) throw new ApiError(403, 'NOT_MEMBER_OF_ESTABLISHMENT');
      if (shops.length > 1) {
        const ticket = newSecret();
        const expiresAt = new Date(services.now().getTime() + TICKET_LIFETIME_MS).toISOString();
        services.db
          .prepare('INSERT INTO login_tickets (ticket_hash, user_id, stay_signed_in, expires_at) VALUES (?, ?, ?, ?)')
          .run(hashSecret(ticket), user.id, body.stay_signed_in ? 1 : 0, expiresAt);
        return { body: { ticket, pick_establishment: true, establishments: shops } };
      }
      return sessionReply(services, request, user, shops[0]!.id, body.stay_signed_in === true);
    },
  }),
  route({
    method: 'POST',
    path: '/auth/login/establishment',
    access: 'public',
    body: pickEstablishment,
    handle({ services, body, request }) {
      const now = services.now().toISOString();
      services.db.prepare('DELETE FROM login_tickets WHERE expires_at < ?').run(now);
      const ticket = services.db.prepare('SELECT * FROM login_tickets WHERE ticket_hash = ?').get(hashSecret(body.ticket)) as
        | { user_id: string; stay_signed_in: number }
        | undefined;
      if (!ticket) throw new ApiError(401, 'LOGIN_TICKET_INVALID');
      const user = userById(services, ticket.user_id);
      if (!user || user.status !== 'active') throw new ApiError(403, 'ACCOUNT_DISABLED');
      if (!isActiveMember(services, user.id, body.establishment_id)) throw new ApiError(403, 'NOT_MEMBER_OF_ESTABLISHMENT');
      services.db.prepare('DELETE FROM login_tickets WHERE ticket_hash = ?').run(hashSecret(body.ticket));
      return sessionReply(services, request, user, body.establishment_id, ticket.stay_signed_in === 1);
    },
  }),
];

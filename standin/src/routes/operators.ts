import type { IncomingMessage } from 'node:http';
import { z } from 'zod';
import { bearerToken, issueSessionToken } from '../http/authentication.ts';
import { ApiError } from '../http/errors.ts';
import { route, type Services } from '../http/routes.ts';
import { verifyPassword } from '../security/passwords.ts';
import { lookUpRegisterToken } from '../security/register-tokens.ts';
import { hashSecret, newSecret } from '../security/secrets.ts';
import { operatorOf, userById } from './accounts.ts';

const PIN_WINDOW_MS = 15 * 60_000;
/** Wrong codes allowed in the window on one till's keypad, then in the whole shop. */
const PIN_FAILURES_PER_TILL = 5;
const PIN_FAILURES_PER_SHOP = 20;

const pinSwitch = z.object({
  pin: z.string({ message: 'PIN_REQUIRED' }).regex(/^[0-9]{4}$/, 'PIN_INVALID'),
  user_id: z.string({ message: 'USER_INVALID' }).min(1, 'USER_INVALID').max(100, 'USER_INVALID').optional(),
});

/** What the keypad works with: the register token, or the handover token a lock left. */
interface TillCredential {
  establishmentId: string;
  registerId: string | null;
  handoverHash: string | null;
}

function headerOf(request: IncomingMessage, name: string): string | undefined {
  const value = request.headers[name];
  return Array.isArray(value) ? value[0] : value;
}

function tillCredential(services: Services, request: IncomingMessage): TillCredential {
  const token = bearerToken(request);
  if (!token) throw new ApiError(401, 'Unauthorized');
  const asRegister = lookUpRegisterToken(services.db, token);
  if (asRegister.state === 'superseded') throw new ApiError(409, 'REGISTER_TAKEN_OVER');
  let credential: TillCredential;
  if (asRegister.state === 'current') {
    credential = { establishmentId: asRegister.register.establishmentId, registerId: asRegister.register.id, handoverHash: null };
  } else {
    const handover = services.db.prepare('SELECT * FROM handover_tokens WHERE token_hash = ? AND used_at IS NULL').get(hashSecret(token)) as
      | { token_hash: string; establishment_id: string; register_id: string | null }
      | undefined;
    if (!handover) throw new ApiError(401, 'HANDOVER_TOKEN_SCOPE');
    // A lock is taken back on the till that made it, never on another one.
    const sentRegister = headerOf(request, 'x-register');
    const here = sentRegister ? lookUpRegisterToken(services.db, sentRegister) : null;
    const hereId = here?.state === 'current' ? here.register.id : null;
    if (handover.register_id !== hereId) throw new ApiError(403, 'HANDOVER_NOT_THIS_TILL');
    credential = { establishmentId: handover.establishment_id, registerId: handover.register_id, handoverHash: handover.token_hash };
  }
  const shop = services.db.prepare('SELECT operating_status FROM establishments WHERE id = ?').get(credential.establishmentId) as {
    operating_status: string;
  };
  if (shop.operating_status !== 'active') throw new ApiError(403, 'ESTABLISHMENT_INACTIVE');
  return credential;
}

function recentFailures(services: Services, column: 'register_id' | 'establishment_id', value: string): number {
  const since = new Date(services.now().getTime() - PIN_WINDOW_MS).toISOString();
  const { failures } = services.db
    .prepare(`SELECT count(*) AS failures FROM pin_failures WHERE ${column} = ? AND failed_at >= ?`)
    .get(value, since) as { failures: number };
  return failures;
}

function checkPinLocks(services: Services, credential: TillCredential): void {
  if (credential.registerId) {
    const { locked_until: lockedUntil } = services.db.prepare('SELECT locked_until FROM registers WHERE id = ?').get(credential.registerId) as {
      locked_until: string | null;
    };
    if (lockedUntil && Date.parse(lockedUntil) > services.now().getTime()) throw new ApiError(423, 'PIN_LOCKED');
  }
  if (recentFailures(services, 'establishment_id', credential.establishmentId) >= PIN_FAILURES_PER_SHOP) throw new ApiError(423, 'PIN_LOCKED_SHOP');
}

/** Counts a wrong code; the till's keypad blocks once it has seen too many, until an owner unlocks it. */
function recordPinFailure(services: Services, credential: TillCredential): void {
  const now = services.now();
  services.db
    .prepare('INSERT INTO pin_failures (establishment_id, register_id, failed_at) VALUES (?, ?, ?)')
    .run(credential.establishmentId, credential.registerId, now.toISOString());
  if (credential.registerId && recentFailures(services, 'register_id', credential.registerId) >= PIN_FAILURES_PER_TILL) {
    services.db
      .prepare('UPDATE registers SET locked_until = ? WHERE id = ?')
      .run(new Date(now.getTime() + PIN_WINDOW_MS).toISOString(), credential.registerId);
  }
}

/** The till's count starts again; the wrong codes still count for the shop. */
export function forgiveTillFailures(services: Services, registerId: string): void {
  services.db.prepare('UPDATE pin_failures SET register_id = NULL WHERE register_id = ?').run(registerId);
}

interface PinHolder {
  user_id: string;
  pin_hash: string;
}

function pinHolders(services: Services, establishmentId: string): PinHolder[] {
  return services.db
    .prepare(
      `SELECT m.user_id, m.pin_hash FROM memberships m JOIN users u ON u.id = m.user_id
        WHERE m.establishment_id = ? AND m.status = 'active' AND u.status = 'active' AND m.pin_hash IS NOT NULL`,
    )
    .all(establishmentId) as PinHolder[];
}

/** The lock that hands the counter over, the operators of the keypad, and the switch by code. */
export const operatorRoutes = [
  route({
    method: 'POST',
    path: '/operators/lock',
    access: 'session',
    handle({ services, session, register }) {
      const token = newSecret();
      services.db
        .prepare('INSERT INTO handover_tokens (token_hash, establishment_id, register_id, issued_at) VALUES (?, ?, ?, ?)')
        .run(hashSecret(token), session!.establishmentId, register?.id ?? null, services.now().toISOString());
      return { body: { handover_token: token } };
    },
  }),
  route({
    method: 'GET',
    path: '/operators',
    access: 'public',
    handle({ services, request }) {
      const credential = tillCredential(services, request);
      const operators = pinHolders(services, credential.establishmentId)
        .map((holder) => operatorOf(services, holder.user_id, credential.establishmentId)!)
        .sort((a, b) => a.first_name.localeCompare(b.first_name));
      return { body: operators };
    },
  }),
  route({
    method: 'POST',
    path: '/operators/switch',
    access: 'public',
    body: pinSwitch,
    handle({ services, request, body }) {
      const credential = tillCredential(services, request);
      checkPinLocks(services, credential);
      const candidates = pinHolders(services, credential.establishmentId).filter((holder) => !body.user_id || holder.user_id === body.user_id);
      const holder = candidates.find((candidate) => verifyPassword(body.pin, candidate.pin_hash));
      if (!holder) {
        recordPinFailure(services, credential);
        // Answered rather than thrown, so that the counted failure is committed with the refusal.
        return { status: 401, body: { message: 'PIN_INVALID' } };
      }
      if (credential.handoverHash) {
        services.db.prepare('UPDATE handover_tokens SET used_at = ? WHERE token_hash = ?').run(services.now().toISOString(), credential.handoverHash);
      }
      if (credential.registerId) forgiveTillFailures(services, credential.registerId);
      const user = userById(services, holder.user_id)!;
      return {
        body: {
          access_token: issueSessionToken(services, { userId: user.id, establishmentId: credential.establishmentId, email: user.email }),
          locale: user.locale,
          operator: operatorOf(services, user.id, credential.establishmentId),
        },
      };
    },
  }),
];

import { foldClaimCode } from '@tarvo/caisse-core';
import { randomUUID } from 'node:crypto';
import { z } from 'zod';
import { authenticateSession, bearerToken, identifyRegister, issueSessionToken } from '../http/authentication.ts';
import { ApiError } from '../http/errors.ts';
import { route, type RouteContext, type Services, type Session } from '../http/routes.ts';
import { issueRegisterToken } from '../security/register-tokens.ts';
import { hashSecret, newCode, secretMatches } from '../security/secrets.ts';
import { fullName, isActiveMember, operatorOf, userById } from './accounts.ts';
import { forgiveTillFailures } from './operators.ts';
import { endResidence, issueResidentSecret } from './resident.ts';
import { recordPairing } from '../journal/pairing-events.ts';

/** A register seen within this is live: its till beats every minute. */
const LIVE_WITHIN_MS = 2 * 60_000;
const CLAIM_LIFETIME_MS = 48 * 3600_000;

interface RegisterRow {
  id: string;
  establishment_id: string;
  label: string;
  status: string;
  last_seen_at: string | null;
  locked_until: string | null;
  resident_user_id: string | null;
  resident_secret_hash: string | null;
}

const adopt = z.object({
  terminal_id: z.string({ message: 'TERMINAL_ID_INVALID' }).min(1, 'TERMINAL_ID_INVALID').max(100, 'TERMINAL_ID_INVALID').optional(),
  code: z.string({ message: 'TERMINAL_CLAIM_INVALID' }).max(20, 'TERMINAL_CLAIM_INVALID').optional(),
  stay_signed_in: z.boolean({ message: 'INVALID_STAY_SIGNED_IN' }).optional(),
  takeover: z.boolean({ message: 'INVALID_TAKEOVER' }).optional(),
});
const claim = z.object({ terminal_id: z.string({ message: 'TERMINAL_ID_INVALID' }).min(1).max(100, 'TERMINAL_ID_INVALID').optional() }).optional();
const relabel = z.object({
  label: z.string({ message: 'LABEL_REQUIRED' }).trim().min(1, 'LABEL_REQUIRED').max(60, 'LABEL_TOO_LONG'),
});
const residentSession = z.object({ secret: z.string({ message: 'SECRET_REQUIRED' }).min(1, 'SECRET_REQUIRED').max(200, 'SECRET_INVALID') });

export function requireOwner(session: Session): void {
  if (session.role !== 'owner') throw new ApiError(403, 'PERMISSION_DENIED', 'owner');
}

function registerRow(services: Services, id: string, establishmentId: string): RegisterRow {
  const row = services.db.prepare('SELECT * FROM registers WHERE id = ? AND establishment_id = ?').get(id, establishmentId) as
    | RegisterRow
    | undefined;
  if (!row) throw new ApiError(404, 'TERMINAL_NOT_FOUND');
  return row;
}

function hasCurrentHolder(services: Services, registerId: string): boolean {
  return Boolean(services.db.prepare('SELECT 1 FROM register_tokens WHERE register_id = ? AND superseded_at IS NULL').get(registerId));
}

function recordOf(services: Services, row: RegisterRow) {
  const seen = row.last_seen_at ? Date.parse(row.last_seen_at) : NaN;
  const resident = row.resident_user_id ? operatorOf(services, row.resident_user_id, row.establishment_id) : undefined;
  const lockedUntil = row.locked_until && Date.parse(row.locked_until) > services.now().getTime() ? row.locked_until : null;
  return {
    id: row.id,
    label: row.label,
    status: row.status,
    last_seen_at: row.last_seen_at,
    live: row.status === 'active' && services.now().getTime() - seen < LIVE_WITHIN_MS,
    locked_until: lockedUntil,
    resident: resident ? { user_id: resident.id, name: fullName(resident) } : null,
  };
}

function createRegister(services: Services, establishmentId: string): string {
  const { count } = services.db.prepare('SELECT count(*) AS count FROM registers WHERE establishment_id = ?').get(establishmentId) as {
    count: number;
  };
  const id = randomUUID();
  services.db
    .prepare('INSERT INTO registers (id, establishment_id, label, created_at) VALUES (?, ?, ?, ?)')
    .run(id, establishmentId, `Caisse ${count + 1}`, services.now().toISOString());
  return id;
}

/** The register a claim code opens (a new one when the code names none); the code is spent. */
function redeemClaim(services: Services, typed: string, establishmentId: string): string {
  const row = services.db
    .prepare('SELECT * FROM claim_codes WHERE code_hash = ? AND establishment_id = ? AND used_at IS NULL AND expires_at > ?')
    .get(hashSecret(foldClaimCode(typed)), establishmentId, services.now().toISOString()) as { code_hash: string; register_id: string | null } | undefined;
  if (!row) throw new ApiError(400, 'TERMINAL_CLAIM_INVALID');
  services.db.prepare('UPDATE claim_codes SET used_at = ? WHERE code_hash = ?').run(services.now().toISOString(), row.code_hash);
  return row.register_id ?? createRegister(services, establishmentId);
}

function adoptedRegister(context: RouteContext<z.infer<typeof adopt>>): string {
  const { services, session, body } = context;
  const shop = session!.establishmentId;
  if (body.code !== undefined) return redeemClaim(services, body.code, shop);
  if (session!.role !== 'owner') throw new ApiError(400, 'TERMINAL_CLAIM_CODE_REQUIRED');
  if (body.terminal_id === undefined) return createRegister(services, shop);
  const row = registerRow(services, body.terminal_id, shop);
  if (row.status !== 'active') throw new ApiError(409, 'TERMINAL_NOT_ACTIVE');
  if (!body.takeover && hasCurrentHolder(services, row.id)) {
    throw new ApiError(409, 'TERMINAL_IN_USE', undefined, { last_seen_at: row.last_seen_at });
  }
  return row.id;
}

/** An owner's action on one register of the shop, answered without a body. */
function ownerAction(path: string, act: (services: Services, row: RegisterRow) => void) {
  return route({
    method: 'POST',
    path,
    access: 'session',
    handle({ services, session, params }) {
      requireOwner(session!);
      act(services, registerRow(services, params.id!, session!.establishmentId));
      return { status: 204 };
    },
  });
}

/** The register that sent the request as its bearer, or, for a signed-in user, through `X-Register`. */
function residentRegister(context: RouteContext): { registerId: string; userId: string | null } {
  const { services, request } = context;
  const byBearer = identifyRegister(services, bearerToken(request) ?? undefined);
  if (byBearer) return { registerId: byBearer.id, userId: null };
  const { session } = authenticateSession(services, request);
  const header = request.headers['x-register'];
  const register = identifyRegister(services, Array.isArray(header) ? header[0] : header);
  if (!register || register.establishmentId !== session.registerShopId) throw new ApiError(404, 'TERMINAL_NOT_FOUND');
  return { registerId: register.id, userId: session.userId };
}

/** This computer's register, the shop's fleet, adoption, claim codes, resident sessions and the heartbeat. */
export const terminalRoutes = [
  route({
    method: 'GET',
    path: '/terminals/me',
    access: 'session',
    handle({ services, register }) {
      if (!register) throw new ApiError(404, 'TERMINAL_NOT_FOUND');
      return { body: recordOf(services, registerRow(services, register.id, register.establishmentId)) };
    },
  }),
  route({
    method: 'GET',
    path: '/terminals',
    access: 'session',
    handle({ services, session }) {
      requireOwner(session!);
      const rows = services.db
        .prepare('SELECT * FROM registers WHERE establishment_id = ? ORDER BY created_at, rowid')
        .all(session!.establishmentId) as RegisterRow[];
      return { body: { registers: rows.map((row) => recordOf(services, row)) } };
    },
  }),
  route({
    method: 'POST',
    path: '/terminals/adopt',
    access: 'session',
    body: adopt,
    handle(context) {
      const { services, session, body } = context;
      const registerId = adoptedRegister(context);
      recordPairing(services, session!, registerId);
      if (hasCurrentHolder(services, registerId)) context.changed('register.taken_over');
      const registerToken = issueRegisterToken(services.db, registerId, services.now());
      // Adopting is the register's first activity: a register in use is never "never used".
      services.db.prepare('UPDATE registers SET last_seen_at = ? WHERE id = ?').run(services.now().toISOString(), registerId);
      endResidence(services, registerId);
      const residentSecret = body.stay_signed_in ? issueResidentSecret(services, registerId, session!.userId) : undefined;
      return { body: { register_token: registerToken, ...(residentSecret ? { resident_secret: residentSecret } : {}) } };
    },
  }),
  route({
    method: 'POST',
    path: '/terminals/claims',
    access: 'session',
    body: claim,
    handle({ services, session, body }) {
      requireOwner(session!);
      const registerId = body?.terminal_id ? registerRow(services, body.terminal_id, session!.establishmentId).id : null;
      const code = newCode();
      const expiresAt = new Date(services.now().getTime() + CLAIM_LIFETIME_MS).toISOString();
      services.db
        .prepare('INSERT INTO claim_codes (code_hash, establishment_id, register_id, expires_at) VALUES (?, ?, ?, ?)')
        .run(hashSecret(code), session!.establishmentId, registerId, expiresAt);
      return { status: 201, body: { code, expires_at: expiresAt } };
    },
  }),
  route({
    method: 'PATCH',
    path: '/terminals/:id',
    access: 'session',
    body: relabel,
    handle({ services, session, params, body, register }) {
      // Anyone may name the register they work at; the rest of the fleet is the owner's.
      if (register?.id !== params.id) requireOwner(session!);
      const row = registerRow(services, params.id!, session!.establishmentId);
      if (row.status !== 'active') throw new ApiError(409, 'TERMINAL_NOT_ACTIVE');
      services.db.prepare('UPDATE registers SET label = ? WHERE id = ?').run(body.label, row.id);
      return { body: recordOf(services, { ...row, label: body.label }) };
    },
  }),
  ownerAction('/terminals/:id/revoke', (services, row) => {
    // A retired register could never close its drawer: its cash would stay out of every count.
    const open = services.db.prepare("SELECT 1 FROM cash_sessions WHERE terminal_id = ? AND status = 'open'").get(row.id);
    if (open) throw new ApiError(409, 'TERMINAL_HAS_OPEN_SESSION');
    services.db.prepare("UPDATE registers SET status = 'retired' WHERE id = ?").run(row.id);
    endResidence(services, row.id);
  }),
  ownerAction('/terminals/:id/unlock', (services, row) => {
    services.db.prepare('UPDATE registers SET locked_until = NULL WHERE id = ?').run(row.id);
    forgiveTillFailures(services, row.id);
  }),
  ownerAction('/terminals/:id/resident/end', (services, row) => endResidence(services, row.id)),
  route({
    method: 'POST',
    path: '/terminals/heartbeat',
    access: 'register',
    handle({ services, register }) {
      services.db.prepare('UPDATE registers SET last_seen_at = ? WHERE id = ?').run(services.now().toISOString(), register!.id);
      return { status: 204 };
    },
  }),
  route({
    method: 'POST',
    path: '/terminals/me/resident/session',
    access: 'register',
    body: residentSession,
    handle({ services, register, body }) {
      const row = registerRow(services, register!.id, register!.establishmentId);
      const userId = row.resident_user_id;
      if (!userId || !secretMatches(body.secret, row.resident_secret_hash)) throw new ApiError(401, 'RESIDENT_NOT_RECOGNISED');
      const user = userById(services, userId);
      if (!user || user.status !== 'active' || !isActiveMember(services, userId, row.establishment_id)) {
        endResidence(services, row.id);
        throw new ApiError(401, 'RESIDENT_NOT_RECOGNISED');
      }
      const accessToken = issueSessionToken(services, { userId, establishmentId: row.establishment_id, email: user.email });
      return {
        body: {
          access_token: accessToken,
          locale: user.locale,
          operator: operatorOf(services, userId, row.establishment_id),
          resident_secret: issueResidentSecret(services, row.id, userId),
        },
      };
    },
  }),
  route({
    method: 'DELETE',
    path: '/terminals/me/resident',
    access: 'public',
    handle(context) {
      const { registerId, userId } = residentRegister(context);
      const row = context.services.db.prepare('SELECT resident_user_id FROM registers WHERE id = ?').get(registerId) as {
        resident_user_id: string | null;
      };
      // A user signing out ends only their own residence; the register itself may end any.
      if (userId === null || row.resident_user_id === userId) endResidence(context.services, registerId);
      return { status: 204 };
    },
  }),
];

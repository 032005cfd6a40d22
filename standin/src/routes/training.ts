import { randomUUID } from 'node:crypto';
import { z } from 'zod';
import { issueSessionToken } from '../http/authentication.ts';
import { ApiError } from '../http/errors.ts';
import { route, type Services, type Session } from '../http/routes.ts';
import { hashSecret } from '../security/secrets.ts';
import { copyShopIntoTwin } from '../training/twin-copy.ts';
import { seedGiftCardArticle } from '../storedValue/sale-gift-cards.ts';
import { fullName } from './accounts.ts';

const enter = z.object({
  supervisor_user_id: z.string({ message: 'TRAINING_SUPERVISOR_INVALID' }).min(1, 'TRAINING_SUPERVISOR_INVALID').max(100, 'TRAINING_SUPERVISOR_INVALID'),
});
const leave = z.object({ session_id: z.string({ message: 'SESSION_ID_REQUIRED' }).min(1, 'SESSION_ID_REQUIRED').max(100, 'SESSION_ID_INVALID') });

function owners(services: Services, establishmentId: string) {
  const rows = services.db
    .prepare(
      `SELECT u.id, u.first_name, NULLIF(u.last_name, '') AS last_name FROM memberships m JOIN users u ON u.id = m.user_id
        WHERE m.establishment_id = ? AND m.role = 'owner' AND m.status = 'active' AND u.status = 'active' ORDER BY u.first_name`,
    )
    .all(establishmentId) as { id: string; first_name: string; last_name: string | null }[];
  return rows.map((row) => ({ id: row.id, name: fullName(row) }));
}

function requireRealSession(session: Session): void {
  if (session.trainingSessionId) throw new ApiError(403, 'TRAINING_SCOPE_MISMATCH');
}

/** The shop's twin for training (a retired one is not used again), made on first use with a copy of the shop's articles, with this user's membership copied into it. */
function twinFor(services: Services, establishmentId: string, userId: string): string {
  const existing = services.db.prepare('SELECT id FROM establishments WHERE training_twin_of = ? AND retired_at IS NULL').get(establishmentId) as { id: string } | undefined;
  const twinId = existing?.id ?? randomUUID();
  if (!existing) {
    services.db
      .prepare(
        `INSERT INTO establishments (id, company_id, name, commercial_name, currency, locale, legal_country_code, created_at, training_twin_of)
         SELECT ?, company_id, name, commercial_name, currency, locale, legal_country_code, ?, id FROM establishments WHERE id = ?`,
      )
      .run(twinId, services.now().toISOString(), establishmentId);
  }
  copyShopIntoTwin(services.db, establishmentId, twinId, services.now().toISOString());
  seedGiftCardArticle(services.db, twinId, services.now().toISOString());
  services.db
    .prepare(
      `INSERT OR REPLACE INTO memberships (user_id, establishment_id, role, permissions, status)
       SELECT user_id, ?, role, permissions, status FROM memberships WHERE user_id = ? AND establishment_id = ?`,
    )
    .run(twinId, userId, establishmentId);
  return twinId;
}

/** Training mode: who may supervise, entering a twin session and leaving it. */
export const trainingRoutes = [
  route({
    method: 'GET',
    path: '/training/options',
    access: 'session',
    handle({ services, session }) {
      requireRealSession(session!);
      const shop = services.db.prepare('SELECT training_enabled FROM establishments WHERE id = ?').get(session!.establishmentId) as {
        training_enabled: number;
      };
      return { body: { available: true, enabled: shop.training_enabled === 1, owners: owners(services, session!.establishmentId) } };
    },
  }),
  route({
    method: 'POST',
    path: '/training/enter',
    access: 'session',
    permission: 'can_sell',
    body: enter,
    handle({ services, session, body }) {
      requireRealSession(session!);
      const shop = services.db.prepare('SELECT training_enabled FROM establishments WHERE id = ?').get(session!.establishmentId) as {
        training_enabled: number;
      };
      if (shop.training_enabled !== 1) throw new ApiError(403, 'TRAINING_DISABLED');
      if (!owners(services, session!.establishmentId).some((owner) => owner.id === body.supervisor_user_id)) {
        throw new ApiError(400, 'TRAINING_SUPERVISOR_INVALID');
      }
      const twinId = twinFor(services, session!.establishmentId, session!.userId);
      const sessionId = randomUUID();
      services.db
        .prepare(
          `INSERT INTO training_sessions (id, establishment_id, user_id, supervisor_user_id, token_hash, started_at)
           VALUES (?, ?, ?, ?, ?, ?)`,
        )
        .run(sessionId, session!.establishmentId, session!.userId, body.supervisor_user_id, hashSecret(sessionId), services.now().toISOString());
      const identity = { userId: session!.userId, email: session!.email };
      return {
        body: {
          access_token: issueSessionToken(services, { ...identity, establishmentId: session!.establishmentId }),
          training_token: issueSessionToken(services, { ...identity, establishmentId: twinId, trainingSessionId: sessionId }),
          session_id: sessionId,
        },
      };
    },
  }),
  route({
    method: 'POST',
    path: '/training/leave',
    access: 'session',
    whileShopInactive: true,
    body: leave,
    handle({ services, session, body }) {
      requireRealSession(session!);
      services.db
        .prepare('UPDATE training_sessions SET ended_at = ? WHERE id = ? AND user_id = ? AND ended_at IS NULL')
        .run(services.now().toISOString(), body.session_id, session!.userId);
      return { body: { completed: [] } };
    },
  }),
];

import { createHash, randomBytes } from 'node:crypto';
import type { Db } from '../db/database.ts';
import type { RegisterIdentity } from '../http/routes.ts';

export type RegisterTokenLookup =
  | { state: 'current'; register: RegisterIdentity }
  | { state: 'superseded' }
  | { state: 'unknown' };

/** Register tokens are stored as hashes only: the database never holds a usable credential. */
function hashOf(token: string): string {
  return createHash('sha256').update(token).digest('base64url');
}

/** Gives a register a new token; every earlier token of it is superseded (a take-over). */
export function issueRegisterToken(db: Db, registerId: string, now: Date): string {
  const token = randomBytes(32).toString('base64url');
  const issuedAt = now.toISOString();
  db.prepare('UPDATE register_tokens SET superseded_at = ? WHERE register_id = ? AND superseded_at IS NULL').run(
    issuedAt,
    registerId,
  );
  db.prepare('INSERT INTO register_tokens (token_hash, register_id, issued_at) VALUES (?, ?, ?)').run(
    hashOf(token),
    registerId,
    issuedAt,
  );
  return token;
}

export function lookUpRegisterToken(db: Db, token: string): RegisterTokenLookup {
  const row = db
    .prepare(
      `SELECT t.superseded_at AS supersededAt, r.id, r.establishment_id AS establishmentId, r.label, r.status
         FROM register_tokens t JOIN registers r ON r.id = t.register_id
        WHERE t.token_hash = ?`,
    )
    .get(hashOf(token)) as
    | { supersededAt: string | null; id: string; establishmentId: string; label: string; status: string }
    | undefined;
  if (!row || row.status !== 'active') return { state: 'unknown' };
  if (row.supersededAt) return { state: 'superseded' };
  return { state: 'current', register: { id: row.id, establishmentId: row.establishmentId, label: row.label } };
}

import { createHash } from 'node:crypto';
import { canonicalJson } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from './errors.ts';

export interface StoredAnswer {
  status: number;
  body: unknown;
}

export function idempotencyKeyOf(body: unknown, field = 'idempotency_key'): string {
  const key = (body as Record<string, unknown> | undefined)?.[field];
  if (typeof key !== 'string' || key.length === 0 || key.length > 200) {
    throw new ApiError(400, 'IDEMPOTENCY_KEY_REQUIRED', field);
  }
  return key;
}

/**
 * What a key stands for: the call, the till that made it (a key is the register's own) and the
 * body as a value, so that the same request sent with its fields in another order or spacing is
 * still the same request.
 */
export function fingerprint(method: string, path: string, registerId: string | null, body: unknown): string {
  return createHash('sha256').update(`${method} ${path} ${registerId ?? '-'}\n${canonicalJson(body ?? null)}`).digest('hex');
}

/**
 * The first answer given to this key, when the same request comes again; a different request
 * under a used key is refused, never answered with someone else's result.
 */
export function storedAnswer(db: Db, establishmentId: string, key: string, requestFingerprint: string, reusedCode = 'IDEMPOTENCY_KEY_REUSED'): StoredAnswer | null {
  const row = db
    .prepare('SELECT request_fingerprint AS fingerprint, status, body FROM idempotency_keys WHERE establishment_id = ? AND key = ?')
    .get(establishmentId, key) as { fingerprint: string; status: number; body: string } | undefined;
  if (!row) return null;
  if (row.fingerprint !== requestFingerprint) throw new ApiError(422, reusedCode, 'the key was used for another request');
  return { status: row.status, body: JSON.parse(row.body) };
}

export function storeAnswer(
  db: Db,
  establishmentId: string,
  key: string,
  requestFingerprint: string,
  answer: StoredAnswer,
  now: Date,
): void {
  db.prepare(
    'INSERT INTO idempotency_keys (establishment_id, key, request_fingerprint, status, body, created_at) VALUES (?, ?, ?, ?, ?, ?)',
  ).run(establishmentId, key, requestFingerprint, answer.status, JSON.stringify(answer.body ?? null), now.toISOString());
}

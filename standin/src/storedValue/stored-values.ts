// Credit notes and gift cards as the service keeps them: the code is found by its hash and sealed
// for the owner's reveal, never stored readable; the status is read from the record and the day.

import { createCipheriv, createDecipheriv, createHash, randomBytes, randomInt } from 'node:crypto';
import {
  maskedStoredValueCode,
  normaliseStoredValueCode,
  STORED_VALUE_ALPHABET,
  storedValueCodeLast4,
  type StoredValueKind,
} from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import { hashSecret } from '../security/secrets.ts';

export interface StoredValueRow {
  id: string;
  establishment_id: string;
  kind: StoredValueKind;
  code_hash: string;
  code_sealed: string;
  code_last4: string;
  state: 'inactive' | 'active' | 'cancelled' | 'refunded';
  initial_amount_cents: number;
  balance_cents: number;
  issued_at: string;
  expires_on: string | null;
  customer_id: string | null;
  batch_id: string | null;
  sale_id: string | null;
  cancel_reason: string | null;
}

export type StoredValueStatus = 'active' | 'expiring' | 'expired' | 'inactive' | 'consumed' | 'cancelled' | 'refunded';

/** A card ending within this many days reads as expiring soon. */
const EXPIRING_WITHIN_DAYS = 30;
const PREFIX_OF: Readonly<Record<StoredValueKind, string>> = { credit_note: 'AV-', gift_card: 'CC-' };

const sealKeyOf = (signingKey: Buffer) => createHash('sha256').update('stored-value-code').update(signingKey).digest();

function sealCode(signingKey: Buffer, code: string): string {
  const iv = randomBytes(12);
  const cipher = createCipheriv('aes-256-gcm', sealKeyOf(signingKey), iv);
  const sealed = Buffer.concat([cipher.update(code, 'utf8'), cipher.final()]);
  return Buffer.concat([iv, cipher.getAuthTag(), sealed]).toString('base64url');
}

export function unsealCode(signingKey: Buffer, sealed: string): string {
  const bytes = Buffer.from(sealed, 'base64url');
  const decipher = createDecipheriv('aes-256-gcm', sealKeyOf(signingKey), bytes.subarray(0, 12));
  decipher.setAuthTag(bytes.subarray(12, 28));
  return Buffer.concat([decipher.update(bytes.subarray(28)), decipher.final()]).toString('utf8');
}

const codeHashOf = (code: string) => hashSecret(normaliseStoredValueCode(code));

export function newStoredValueCode(kind: StoredValueKind): string {
  return PREFIX_OF[kind] + Array.from({ length: 12 }, () => STORED_VALUE_ALPHABET[randomInt(STORED_VALUE_ALPHABET.length)]).join('');
}

export interface StoredValueIssue {
  establishmentId: string;
  kind: StoredValueKind;
  amountCents: number;
  state: StoredValueRow['state'];
  issuedAt: string;
  expiresOn: string | null;
  customerId?: string | null;
  batchId?: string | null;
  saleId?: string | null;
}

/** A new card or credit note with a fresh code; the code is returned once, to be handed over. */
export function issueStoredValue(db: Db, signingKey: Buffer, issue: StoredValueIssue): { id: string; code: string } {
  const id = orderedId();
  const code = newStoredValueCode(issue.kind);
  db.prepare(
    `INSERT INTO stored_values (id, establishment_id, kind, code_hash, code_sealed, code_last4, state, initial_amount_cents, balance_cents, issued_at,
       expires_on, customer_id, batch_id, sale_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    id, issue.establishmentId, issue.kind, codeHashOf(code), sealCode(signingKey, code), storedValueCodeLast4(code), issue.state, issue.amountCents,
    issue.amountCents, issue.issuedAt, issue.expiresOn, issue.customerId ?? null, issue.batchId ?? null, issue.saleId ?? null,
  );
  return { id, code };
}

/** The shops whose cards a shop takes: every shop of its company. */
const COMPANY_SHOPS = 'SELECT id FROM establishments WHERE company_id = (SELECT company_id FROM establishments WHERE id = ?)';

/** The card or credit note a typed code names, among those the shop's company issued. */
export function storedValueByCode(db: Db, establishmentId: string, code: string): StoredValueRow | null {
  return (db.prepare(`SELECT * FROM stored_values WHERE code_hash = ? AND establishment_id IN (${COMPANY_SHOPS})`).get(codeHashOf(code), establishmentId) as StoredValueRow | undefined) ?? null;
}

export function storedValueById(db: Db, establishmentId: string, id: string): StoredValueRow | null {
  return (db.prepare(`SELECT * FROM stored_values WHERE id = ? AND establishment_id IN (${COMPANY_SHOPS})`).get(id, establishmentId) as StoredValueRow | undefined) ?? null;
}

const addDays = (day: string, days: number) => new Date(Date.parse(`${day}T00:00:00Z`) + days * 86_400_000).toISOString().slice(0, 10);

export function isExpired(row: Pick<StoredValueRow, 'expires_on'>, today: string): boolean {
  return row.expires_on !== null && row.expires_on < today;
}

export function statusOf(row: StoredValueRow, today: string): StoredValueStatus {
  if (row.state !== 'active') return row.state;
  if (isExpired(row, today)) return 'expired';
  if (row.balance_cents === 0) return 'consumed';
  if (row.expires_on !== null && row.expires_on <= addDays(today, EXPIRING_WITHIN_DAYS)) return 'expiring';
  return 'active';
}

/** A record as the till reads it; the code is masked unless revealed. */
export function presentStoredValue(row: StoredValueRow, today: string, revealedCode: string | null = null) {
  return {
    id: row.id,
    kind: row.kind,
    code: revealedCode ?? maskedStoredValueCode(row.kind, row.code_last4),
    code_last4: row.code_last4,
    status: statusOf(row, today),
    initial_amount_cents: row.initial_amount_cents,
    balance_cents: row.balance_cents,
    remaining_cents: row.balance_cents,
    issued_at: row.issued_at,
    expires_at: row.expires_on,
    expired: isExpired(row, today),
    customer_id: row.customer_id,
    restricted_to_customer: row.customer_id !== null,
    origin_establishment_id: row.establishment_id,
    batch_id: row.batch_id,
  };
}

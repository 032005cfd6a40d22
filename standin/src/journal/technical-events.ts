import { createHash } from 'node:crypto';
import { canonicalJson } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import { GENESIS_HASH } from './chain.ts';

/** What a writer records; the log adds the id, the position and the seal. */
export interface TechnicalEventWrite {
  establishmentId: string;
  occurredAt: string;
  eventCode: string;
  /** Null for what the system did by itself. */
  actorUserId: string | null;
  terminalId?: string | null;
  saleId?: string | null;
  payload: Record<string, unknown>;
}

/** One sealed row of a shop's technical-event log as stored. */
export interface SealedTechnicalEvent {
  id: string;
  establishment_id: string;
  sequence_number: number;
  occurred_at: string;
  event_code: string;
  actor_user_id: string | null;
  terminal_id: string | null;
  sale_id: string | null;
  payload: string;
  previous_hash: string;
  event_hash: string;
}

/** The seal of a row: its link, then every field but the seal in canonical form, the payload parsed. */
export function technicalEventHash(event: Omit<SealedTechnicalEvent, 'event_hash'>): string {
  const { previous_hash: previousHash, payload, ...fields } = event;
  const content = canonicalJson({ ...fields, payload: JSON.parse(payload) as unknown });
  return createHash('sha256').update(previousHash).update('\n').update(content).digest('hex');
}

/**
 * Seals one event at the end of its shop's log. Inside a caller's transaction it commits with the
 * write it records; outside one it takes its own, whose write lock keeps two writers from taking
 * the same position.
 */
export function appendTechnicalEvent(db: Db, write: TechnicalEventWrite): SealedTechnicalEvent {
  return db.transaction(() => {
    const last = db
      .prepare('SELECT sequence_number, event_hash FROM technical_events WHERE establishment_id = ? ORDER BY sequence_number DESC LIMIT 1')
      .get(write.establishmentId) as { sequence_number: number; event_hash: string } | undefined;
    const unsealed: Omit<SealedTechnicalEvent, 'event_hash'> = {
      id: orderedId(),
      establishment_id: write.establishmentId,
      sequence_number: (last?.sequence_number ?? 0) + 1,
      occurred_at: write.occurredAt,
      event_code: write.eventCode,
      actor_user_id: write.actorUserId,
      terminal_id: write.terminalId ?? null,
      sale_id: write.saleId ?? null,
      payload: canonicalJson(write.payload),
      previous_hash: last?.event_hash ?? GENESIS_HASH,
    };
    const event: SealedTechnicalEvent = { ...unsealed, event_hash: technicalEventHash(unsealed) };
    db.prepare(
      `INSERT INTO technical_events (id, establishment_id, sequence_number, occurred_at, event_code, actor_user_id, terminal_id,
         sale_id, payload, previous_hash, event_hash)
       VALUES (@id, @establishment_id, @sequence_number, @occurred_at, @event_code, @actor_user_id, @terminal_id,
         @sale_id, @payload, @previous_hash, @event_hash)`,
    ).run(event);
    return event;
  })();
}

/** A shop's whole log, in order. */
export function readTechnicalLog(db: Db, establishmentId: string): SealedTechnicalEvent[] {
  return db
    .prepare('SELECT * FROM technical_events WHERE establishment_id = ? ORDER BY sequence_number')
    .all(establishmentId) as SealedTechnicalEvent[];
}

export type TechnicalLogVerdict = { valid: true } | { valid: false; sequenceNumber: number };

/** Walks a log from its first row: positions follow on, each links to the one before and matches its seal. */
export function verifyTechnicalLog(events: readonly SealedTechnicalEvent[]): TechnicalLogVerdict {
  let previousHash = GENESIS_HASH;
  let expected = 1;
  for (const event of events) {
    if (event.sequence_number !== expected) return { valid: false, sequenceNumber: expected };
    const { event_hash: sealed, ...content } = event;
    if (event.previous_hash !== previousHash || technicalEventHash(content) !== sealed) {
      return { valid: false, sequenceNumber: event.sequence_number };
    }
    previousHash = sealed;
    expected += 1;
  }
  return { valid: true };
}

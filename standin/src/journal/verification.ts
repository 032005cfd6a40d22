// The service's verification of a period: every chain of the shop's journal walked again from its
// first entry, and the technical-event log's own chain in the same run.

import { journalVerifyRequestSchema, type VerifyBrokenAt, type VerifyFailureReason, type VerifyResult } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { route, type Services, type Session } from '../http/routes.ts';
import { nextDay, shopTimeZone, startOfDayIn } from '../priceRules/shop-clock.ts';
import { verifyChain, type ChainVerdict, type SealedEntry } from './chain.ts';
import { appendTechnicalEvent, readTechnicalLog, verifyTechnicalLog } from './technical-events.ts';

type Fault = Extract<ChainVerdict, { valid: false }>['fault'];
const reasonOf: Record<Fault, VerifyFailureReason> = { gap: 'entries_removed', broken_link: 'hash_chain', altered: 'hash_chain' };

/**
 * Where a chain lives: one of the shop's tills, or a chain the system keeps without a till
 * (the closures' chain, whose entries are closures, or the online rentals').
 */
function placeOf(db: Db, chain: readonly SealedEntry[], sequenceNumber: number): VerifyBrokenAt {
  const register = db.prepare('SELECT label FROM registers WHERE id = ?').get(chain[0]!.terminal_id) as { label: string } | undefined;
  if (register) return { sequence_number: sequenceNumber, terminal_label: register.label, terminal_is_system: false, terminal_kind: 'register' };
  const closures = chain[0]!.entry_type.includes('closure');
  return { sequence_number: sequenceNumber, terminal_label: null, terminal_is_system: true, terminal_kind: closures ? 'closure' : 'online' };
}

/** Walks every chain holding entries up to the period's end; counts the entries of the period. */
export function verifyPeriod(db: Db, establishmentId: string, period: { from: string | null; to: string }): VerifyResult {
  const entries = db
    .prepare('SELECT * FROM journal_entries WHERE establishment_id = ? AND occurred_at < ? ORDER BY terminal_id, sequence_number')
    .all(establishmentId, period.to) as SealedEntry[];
  const chains = new Map<string, SealedEntry[]>();
  for (const entry of entries) {
    const chain = chains.get(entry.terminal_id) ?? [];
    chain.push(entry);
    chains.set(entry.terminal_id, chain);
  }
  let broken: Pick<VerifyResult, 'reason' | 'broken_at'> | undefined;
  for (const chain of chains.values()) {
    const verdict = verifyChain(chain);
    if (!verdict.valid) {
      broken = { reason: reasonOf[verdict.fault], broken_at: placeOf(db, chain, verdict.sequenceNumber) };
      break;
    }
  }
  const log = verifyTechnicalLog(readTechnicalLog(db, establishmentId));
  return {
    valid: !broken,
    entry_count: entries.filter((entry) => !period.from || entry.occurred_at >= period.from).length,
    ...broken,
    technical_log: { valid: log.valid, broken_at_sequence: log.valid ? null : log.sequenceNumber },
  };
}

function periodOf(db: Db, establishmentId: string, body: unknown, now: Date) {
  const parsed = journalVerifyRequestSchema.safeParse(body ?? {});
  if (!parsed.success) throw new ApiError(400, 'INVALID_PERIOD');
  const zone = shopTimeZone(db, establishmentId);
  const { start_date: start, end_date: end } = parsed.data;
  return {
    start: start ?? null,
    end: end ?? null,
    from: start ? startOfDayIn(start, zone).toISOString() : null,
    to: end ? startOfDayIn(nextDay(end), zone).toISOString() : now.toISOString(),
  };
}

/** Verifies the asked days of a shop's journal (or of a training twin's) and records the run in that journal's technical log. */
export function verifyAskedPeriod(services: Services, session: Session, establishmentId: string, body: unknown): VerifyResult {
  const period = periodOf(services.db, establishmentId, body, services.now());
  const result = verifyPeriod(services.db, establishmentId, period);
  appendTechnicalEvent(services.db, {
    establishmentId,
    occurredAt: services.now().toISOString(),
    eventCode: 'chain_verified',
    actorUserId: session.userId,
    payload: { valid: result.valid, entry_count: result.entry_count, start_date: period.start, end_date: period.end },
  });
  return result;
}

export const verificationRoutes = [
  route({
    method: 'POST',
    path: '/journal/verify',
    access: 'session',
    permission: 'can_view_journal',
    whileShopInactive: true,
    handle: ({ services, session, body }) => ({ body: verifyAskedPeriod(services, session!, session!.establishmentId, body) }),
  }),
];

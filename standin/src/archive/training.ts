// The shop's training journals: each training twin keeps its own chain, apart from the shop's.
// They are read, verified and archived here as the shop's own journal is, never mixed with it.

import type { TrainingJournal } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import type { Session } from '../http/routes.ts';
import { licenceNumberOf } from '../routes/identity.ts';

interface TwinRow {
  id: string;
  licence_number: string | null;
  created_at: string;
  retired_at: string | null;
  entry_count: number;
  last_entry_at: string | null;
}

/** The training journals are the owner's, read from the real shop: a training session sees none. */
export function requireOwnerOutsideTraining(session: Session): void {
  if (session.trainingSessionId) throw new ApiError(403, 'TRAINING_SCOPE_MISMATCH');
  if (session.role !== 'owner') throw new ApiError(403, 'PERMISSION_DENIED', 'owner');
}

/**
 * A twin's licence number: its shop's with "ENT-" in front, and after the first twin to get one
 * the count of the twins that did. Given the first time it is asked for, then kept.
 */
function licenceOf(db: Db, shopId: string, twin: TwinRow): string {
  if (twin.licence_number) return twin.licence_number;
  const { given } = db.prepare('SELECT count(*) AS given FROM establishments WHERE training_twin_of = ? AND licence_number IS NOT NULL').get(shopId) as { given: number };
  const licence = `ENT-${licenceNumberOf(db, shopId)}${given > 0 ? `-${given + 1}` : ''}`;
  db.prepare('UPDATE establishments SET licence_number = ? WHERE id = ?').run(licence, twin.id);
  return licence;
}

const TWINS = `SELECT t.id, t.licence_number, t.created_at, t.retired_at,
     (SELECT count(*) FROM journal_entries e WHERE e.establishment_id = t.id) AS entry_count,
     (SELECT max(e.occurred_at) FROM journal_entries e WHERE e.establishment_id = t.id) AS last_entry_at
   FROM establishments t WHERE t.training_twin_of = ?`;

/** The shop's training journals, newest twin first. */
export function trainingJournalsOf(db: Db, shopId: string): TrainingJournal[] {
  const twins = db.prepare(`${TWINS} ORDER BY t.created_at, t.id`).all(shopId) as TwinRow[];
  return twins.map((twin) => ({ ...twin, licence_number: licenceOf(db, shopId, twin) })).reverse();
}

/** The id of one of the shop's twins; a twin of another shop, or any other id, is not found. */
export function twinOf(db: Db, shopId: string, twinId: string): string {
  const row = db.prepare('SELECT id FROM establishments WHERE id = ? AND training_twin_of = ?').get(twinId, shopId) as { id: string } | undefined;
  if (!row) throw new ApiError(404, 'TRAINING_JOURNAL_NOT_FOUND');
  return row.id;
}

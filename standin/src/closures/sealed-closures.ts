// Closures as their sealed entries hold them: a closure is read from its entry on the closures
// chain, whose seal must still match, never from the bookkeeping row alone.

import { readClosureFiscalBlock, type ClosureFiscalBlock } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { entryHash, type SealedEntry } from '../journal/chain.ts';

export const CLOSURE_KINDS = ['daily', 'monthly', 'yearly'] as const;
export type ClosureKind = (typeof CLOSURE_KINDS)[number];

/** The chain a shop's closures are sealed on, apart from every till's. */
export const CLOSURES_CHAIN = 'closures';

/** What a closure entry seals. */
export interface ClosurePayload {
  period_type: ClosureKind;
  closure_number: number;
  business_date: string;
  period_start: string | null;
  period_end: string;
  automatic: boolean;
  entries_covered: number;
  /** The hash of the covered entries' seals, in order: what ties the closure to exactly those entries. */
  covered_digest: string;
  inner_closure_numbers: number[];
  perpetual_previous_ttc_cents: number;
  perpetual_total_ttc_cents: number;
  fiscal: ClosureFiscalBlock;
  /** VAT regularisations booked in the period (absent from closures sealed before they were kept). */
  vat_regularisation?: { vat_cents: number; exempt_ttc_cents: number } | null;
}

export interface SealedClosure {
  id: string;
  closedBy: string | null;
  closedAt: string;
  includedIn: string | null;
  entry: SealedEntry;
  payload: ClosurePayload;
}

/** Refuses an entry whose seal no longer matches what it holds. */
export function checkSeal(entry: SealedEntry): void {
  const { entry_hash: sealed, ...content } = entry;
  if (entryHash(content) !== sealed) throw new ApiError(409, 'JOURNAL_ENTRY_ALTERED', `${entry.terminal_id} #${entry.sequence_number}`);
}

interface ClosureRow {
  id: string;
  closed_by: string | null;
  closed_at: string;
  included_in: string | null;
  journal_entry_id: string;
}

function sealedOf(db: Db, row: ClosureRow): SealedClosure {
  const entry = db.prepare('SELECT * FROM journal_entries WHERE id = ?').get(row.journal_entry_id) as SealedEntry | undefined;
  if (!entry) throw new ApiError(409, 'JOURNAL_ENTRY_MISSING', row.id);
  checkSeal(entry);
  const payload = JSON.parse(entry.payload) as ClosurePayload;
  const fiscal = readClosureFiscalBlock(payload.fiscal);
  if (!fiscal) throw new ApiError(409, 'JOURNAL_ENTRY_ALTERED', `${entry.terminal_id} #${entry.sequence_number}`);
  return { id: row.id, closedBy: row.closed_by, closedAt: row.closed_at, includedIn: row.included_in, entry, payload: { ...payload, fiscal } };
}

const COLUMNS = 'id, closed_by, closed_at, included_in, journal_entry_id';

export function lastClosureOf(db: Db, establishmentId: string, kind: ClosureKind): SealedClosure | null {
  const row = db.prepare(`SELECT ${COLUMNS} FROM fiscal_closures WHERE establishment_id = ? AND period_type = ? ORDER BY closure_number DESC LIMIT 1`).get(establishmentId, kind) as
    | ClosureRow
    | undefined;
  return row ? sealedOf(db, row) : null;
}

export function closureByNumber(db: Db, establishmentId: string, kind: ClosureKind, number: number): SealedClosure | null {
  const row = db.prepare(`SELECT ${COLUMNS} FROM fiscal_closures WHERE establishment_id = ? AND period_type = ? AND closure_number = ?`).get(establishmentId, kind, number) as
    | ClosureRow
    | undefined;
  return row ? sealedOf(db, row) : null;
}

/** Closures of a scope not yet covered by a recapitulation, oldest first. */
export function uncoveredClosuresOf(db: Db, establishmentId: string, kind: ClosureKind): SealedClosure[] {
  const rows = db
    .prepare(`SELECT ${COLUMNS} FROM fiscal_closures WHERE establishment_id = ? AND period_type = ? AND included_in IS NULL ORDER BY closure_number`)
    .all(establishmentId, kind) as ClosureRow[];
  return rows.map((row) => sealedOf(db, row));
}

/** The closures a recapitulation covers, oldest first. */
export function innerClosuresOf(db: Db, closureId: string): SealedClosure[] {
  const rows = db.prepare(`SELECT ${COLUMNS} FROM fiscal_closures WHERE included_in = ? ORDER BY closure_number`).all(closureId) as ClosureRow[];
  return rows.map((row) => sealedOf(db, row));
}

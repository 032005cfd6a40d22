// The shop's signed archives: made on request or by a monthly or yearly closure, kept with their
// file, and read as `pending` while the service is still making them, then `ready` (or `failed`).

import { archiveFileName, type ArchiveExportRow, type ArchiveExportStatus } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import { ApiError } from '../http/errors.ts';
import { appendTechnicalEvent } from '../journal/technical-events.ts';
import type { SealedClosure } from '../closures/sealed-closures.ts';
import { buildArchive, type ArchivePeriod } from './contents.ts';

/** How long the service takes to make an archive before it reads as ready. */
export const ARCHIVE_MAKING_MS = 2_000;

export interface StoredArchive {
  id: string;
  establishment_id: string;
  first_day: string;
  last_day: string;
  status: ArchiveExportStatus;
  ready_at: string | null;
  closure_period_type: 'monthly' | 'yearly' | null;
  closure_number: number | null;
  content: Buffer | null;
  created_at: string;
}

/** A pending archive whose making time has passed is ready; one held pending (no time) stays so. */
export const archiveStatusAt = (row: Pick<StoredArchive, 'status' | 'ready_at'>, now: Date): ArchiveExportStatus =>
  row.status === 'pending' && row.ready_at !== null && row.ready_at <= now.toISOString() ? 'ready' : row.status;

export const archiveRowOf = (row: StoredArchive, now: Date): ArchiveExportRow => ({
  id: row.id,
  first_day: row.first_day,
  last_day: row.last_day,
  status: archiveStatusAt(row, now),
  created_at: row.created_at,
  closure: row.closure_period_type && row.closure_number !== null ? { period_type: row.closure_period_type, closure_number: row.closure_number } : null,
});

/** One of the shop's archives; another shop's is not found. */
export function storedArchiveOf(db: Db, establishmentId: string, id: string): StoredArchive {
  const row = db.prepare('SELECT * FROM archive_exports WHERE id = ? AND establishment_id = ?').get(id, establishmentId) as StoredArchive | undefined;
  if (!row) throw new ApiError(404, 'ARCHIVE_NOT_FOUND');
  return row;
}

/** The shop's archives, newest first, one page of them. */
export function archivePageOf(db: Db, establishmentId: string, page: number, pageSize: number, now: Date) {
  const rows = db
    .prepare('SELECT * FROM archive_exports WHERE establishment_id = ? ORDER BY created_at DESC, id DESC LIMIT ? OFFSET ?')
    .all(establishmentId, pageSize, (page - 1) * pageSize) as StoredArchive[];
  const { total } = db.prepare('SELECT count(*) AS total FROM archive_exports WHERE establishment_id = ?').get(establishmentId) as { total: number };
  return { rows: rows.map((row) => archiveRowOf(row, now)), total, page, page_size: pageSize };
}

interface ArchiveOrigin {
  userId: string | null;
  closure: Pick<StoredArchive, 'closure_period_type' | 'closure_number'> | null;
}

const sealFailure = (error: unknown): string | null =>
  error instanceof ApiError && (error.code === 'JOURNAL_ENTRY_ALTERED' || error.code === 'JOURNAL_ENTRY_MISSING') ? error.code : null;

/**
 * Makes the archive of a period and keeps it, with the technical event that tells of it. An entry
 * whose seal no longer matches leaves a failed archive and an `archive_failed` event.
 */
export function createArchive(db: Db, establishmentId: string, period: ArchivePeriod, origin: ArchiveOrigin, now: Date): StoredArchive {
  const trigger = origin.closure ? 'closure' : 'manual';
  let built: ReturnType<typeof buildArchive> | null = null;
  let failure: string | null = null;
  try {
    built = buildArchive(db, establishmentId, period, now);
  } catch (error) {
    failure = sealFailure(error);
    if (!failure) throw error;
  }
  const row: StoredArchive = {
    id: orderedId(),
    establishment_id: establishmentId,
    first_day: period.firstDay,
    last_day: period.lastDay,
    status: built ? 'pending' : 'failed',
    ready_at: built ? new Date(now.getTime() + ARCHIVE_MAKING_MS).toISOString() : null,
    closure_period_type: origin.closure?.closure_period_type ?? null,
    closure_number: origin.closure?.closure_number ?? null,
    content: built?.zip ?? null,
    created_at: now.toISOString(),
  };
  db.transaction(() => {
    db.prepare(
      `INSERT INTO archive_exports (id, establishment_id, first_day, last_day, status, ready_at, closure_period_type, closure_number, content, created_by, created_at)
       VALUES (@id, @establishment_id, @first_day, @last_day, @status, @ready_at, @closure_period_type, @closure_number, @content, @created_by, @created_at)`,
    ).run({ ...row, created_by: origin.userId });
    appendTechnicalEvent(db, {
      establishmentId,
      occurredAt: row.created_at,
      eventCode: built ? 'archive_generated' : 'archive_failed',
      actorUserId: origin.userId,
      payload: built
        ? { archive_id: row.id, entry_count: built.entryCount, trigger, first_day: row.first_day, last_day: row.last_day }
        : { archive_id: row.id, attempts: 1, error_code: failure, trigger },
    });
  })();
  return row;
}

/** The first business day under a monthly or yearly closure: the earliest of the daily closures it covers, however deep. */
function firstDayUnder(db: Db, closureId: string): string | null {
  const row = db
    .prepare(
      `WITH RECURSIVE under(id, period_type, business_date) AS (
         SELECT id, period_type, business_date FROM fiscal_closures WHERE included_in = ?
         UNION ALL SELECT f.id, f.period_type, f.business_date FROM fiscal_closures f JOIN under u ON f.included_in = u.id)
       SELECT min(business_date) AS day FROM under WHERE period_type = 'daily'`,
    )
    .get(closureId) as { day: string | null };
  return row.day;
}

/** A monthly or yearly closure archives the days it covers, as the closure sealed them. */
export function archiveSealedClosure(db: Db, establishmentId: string, closure: SealedClosure): void {
  const { period_type: kind, closure_number: number, business_date: lastDay } = closure.payload;
  if (kind === 'daily') return;
  const period = { firstDay: firstDayUnder(db, closure.id) ?? lastDay, lastDay };
  createArchive(db, establishmentId, period, { userId: closure.closedBy, closure: { closure_period_type: kind, closure_number: number } }, new Date(closure.closedAt));
}

/** A ready archive's file as the accountant receives it; null when the shop has no such ready archive. */
export function readyArchiveFile(db: Db, establishmentId: string, id: string, now: Date): { name: string; data: Buffer } | null {
  const row = db.prepare('SELECT * FROM archive_exports WHERE id = ? AND establishment_id = ?').get(id, establishmentId) as StoredArchive | undefined;
  if (!row?.content || archiveStatusAt(row, now) !== 'ready') return null;
  return { name: archiveFileName(row), data: row.content };
}

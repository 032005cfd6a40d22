// Invoice export jobs: asked for with the list's filter, prepared in the background, handed out
// as one ZIP until they expire. A job settles when it is next read: once its preparation time is
// over its archive is made from the documents as they then stand.

import { randomUUID } from 'node:crypto';
import type { Db } from '../../db/database.ts';
import { ApiError } from '../../http/errors.ts';
import { customerNameOf } from '../list.ts';
import { exportArchiveOf, type ChosenDocument } from './export-archive.ts';
import type { ExportSelection } from './export-selection.ts';

/** How long an archive takes to prepare. */
export const EXPORT_PREPARATION_MS = 2_000;
/** How long a prepared archive can be downloaded. */
export const EXPORT_LIFETIME_MS = 7 * 24 * 60 * 60 * 1000;

interface ExportJobRow {
  id: string;
  establishment_id: string;
  period_from: string | null;
  period_to: string | null;
  filtered: number;
  documents: string;
  status: 'pending' | 'ready' | 'failed';
  included_count: number;
  skipped_count: number;
  archive: Buffer | null;
  created_at: string;
  ready_at: string;
  expires_at: string | null;
}

const COLUMNS = 'id, establishment_id, period_from, period_to, filtered, documents, status, included_count, skipped_count, archive, created_at, ready_at, expires_at';

export function createExportJob(db: Db, establishmentId: string, userId: string, selection: ExportSelection, now: Date) {
  const chosen: ChosenDocument[] = selection.documents.map((document) => ({
    id: document.id,
    source: document.source,
    number: document.number,
    doc_type: document.doc_type,
    issued_at: document.issued_at,
    customer: customerNameOf(document),
    total_ttc_cents: document.total_ttc_cents,
    list_status: document.list_status,
  }));
  const id = randomUUID();
  db.prepare(
    `INSERT INTO invoice_export_jobs (id, establishment_id, requested_by, filter, period_from, period_to, filtered, documents, status, created_at, ready_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'pending', ?, ?)`,
  ).run(
    id,
    establishmentId,
    userId,
    JSON.stringify(selection.query),
    selection.query.from,
    selection.query.to,
    selection.filtered ? 1 : 0,
    JSON.stringify(chosen),
    now.toISOString(),
    new Date(now.getTime() + EXPORT_PREPARATION_MS).toISOString(),
  );
  return exportJobOf(db, establishmentId, id, now);
}

/** The job once its preparation time is over: prepared (or failed), and its archive dropped once expired. */
function settled(db: Db, row: ExportJobRow, now: Date): ExportJobRow {
  const at = now.toISOString();
  if (row.status === 'pending' && row.ready_at <= at) {
    try {
      const made = exportArchiveOf(db, row.establishment_id, JSON.parse(row.documents) as ChosenDocument[], now);
      const expiresAt = new Date(now.getTime() + EXPORT_LIFETIME_MS).toISOString();
      db.prepare("UPDATE invoice_export_jobs SET status = 'ready', archive = ?, included_count = ?, skipped_count = ?, expires_at = ? WHERE id = ?").run(made.archive, made.included, made.skipped, expiresAt, row.id);
      return { ...row, status: 'ready', archive: made.archive, included_count: made.included, skipped_count: made.skipped, expires_at: expiresAt };
    } catch {
      db.prepare("UPDATE invoice_export_jobs SET status = 'failed' WHERE id = ?").run(row.id);
      return { ...row, status: 'failed' };
    }
  }
  if (row.archive !== null && row.expires_at !== null && row.expires_at <= at) {
    db.prepare('UPDATE invoice_export_jobs SET archive = NULL WHERE id = ?').run(row.id);
    return { ...row, archive: null };
  }
  return row;
}

const statusOf = (row: ExportJobRow, now: Date) => (row.status === 'ready' && row.expires_at !== null && row.expires_at <= now.toISOString() ? 'expired' : row.status);

function presented(row: ExportJobRow, now: Date) {
  return {
    id: row.id,
    status: statusOf(row, now),
    created_at: row.created_at,
    expires_at: row.expires_at,
    from: row.period_from,
    to: row.period_to,
    filtered: row.filtered === 1,
    included_count: row.included_count,
    skipped_count: row.skipped_count,
  };
}

function settledRowOf(db: Db, establishmentId: string, id: string, now: Date): ExportJobRow {
  const row = db.prepare(`SELECT ${COLUMNS} FROM invoice_export_jobs WHERE id = ? AND establishment_id = ?`).get(id, establishmentId) as ExportJobRow | undefined;
  if (!row) throw new ApiError(404, 'EXPORT_NOT_FOUND');
  return settled(db, row, now);
}

export const exportJobOf = (db: Db, establishmentId: string, id: string, now: Date) => presented(settledRowOf(db, establishmentId, id, now), now);

export function exportJobPage(db: Db, establishmentId: string, page: number, pageSize: number, now: Date) {
  const rows = db
    .prepare(`SELECT ${COLUMNS} FROM invoice_export_jobs WHERE establishment_id = ? ORDER BY created_at DESC, rowid DESC LIMIT ? OFFSET ?`)
    .all(establishmentId, pageSize, (page - 1) * pageSize) as ExportJobRow[];
  const { total } = db.prepare('SELECT COUNT(*) AS total FROM invoice_export_jobs WHERE establishment_id = ?').get(establishmentId) as { total: number };
  return { rows: rows.map((row) => presented(settled(db, row, now), now)), total, page, page_size: pageSize };
}

/** A prepared job's archive and the name it is saved under; any other state is not ready. */
export function readyArchiveOf(db: Db, establishmentId: string, id: string, now: Date): { name: string; data: Buffer } {
  const row = settledRowOf(db, establishmentId, id, now);
  const status = statusOf(row, now);
  if (status !== 'ready' || row.archive === null) throw new ApiError(409, 'EXPORT_NOT_READY', status);
  return { name: `factures_${row.created_at.slice(0, 19).replace(/[-:]/g, '').replace('T', '-')}.zip`, data: row.archive };
}

/** A prepared job's archive for the accountant; null when the shop has no such job. */
export function invoiceExportFileOf(db: Db, establishmentId: string, id: string, now: Date): { name: string; data: Buffer } | null {
  try {
    return readyArchiveOf(db, establishmentId, id, now);
  } catch (error) {
    if (error instanceof ApiError && error.code === 'EXPORT_NOT_FOUND') return null;
    throw error;
  }
}

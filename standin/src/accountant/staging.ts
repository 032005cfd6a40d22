import { randomUUID } from 'node:crypto';
import { isAccountantSource, type AccountantSource } from '@tarvo/caisse-core';
import { z } from 'zod';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import type { Upload } from '../http/multipart.ts';
import type { RouteContext } from '../http/routes.ts';
import { displayName } from '../stock/document-routes.ts';
import { readyArchiveFile } from '../archive/exports.ts';
import { zipFiles } from '../archive/zip.ts';

// A file on its way to the accountant is staged first: the user sees how it will travel (as it
// is, zipped, or as a link) before sending it, once, while it lasts.

/** Up to this size a file goes as it is; above it, zipped; above the link size, as a link; above the maximum, not at all. */
export const ACCOUNTANT_FILE_LIMITS = { zipAboveBytes: 2 * 1024 * 1024, linkAboveBytes: 10 * 1024 * 1024, maxBytes: 25 * 1024 * 1024 };
/** How long a staged file waits for its send. */
export const STAGED_LIFETIME_MS = 60 * 60 * 1000;
/** How long the accountant's link to a large file stays valid. */
export const LINK_LIFETIME_MS = 7 * 24 * 60 * 60 * 1000;

export interface StagedFileRow {
  id: string;
  establishment_id: string;
  file_name: string;
  file_size: number;
  content: Buffer;
  delivery: 'attachment' | 'link';
  compressed: number;
  link_expires_at: string | null;
  expires_at: string;
  sent_at: string | null;
}

export const stagedFileBody = (row: StagedFileRow) => ({
  id: row.id,
  file_name: row.file_name,
  file_size: row.file_size,
  delivery: row.delivery,
  compressed: row.compressed === 1,
  link_expires_at: row.link_expires_at,
});

interface SourceFile {
  name: string;
  data: Buffer;
}

/** How a stored source's document is read, by source, for the sources this service keeps; null when the shop has no such record. */
const STORED_SOURCES: Partial<Record<AccountantSource, (db: Db, establishmentId: string, id: string, now: Date) => SourceFile | null>> = {
  archive: readyArchiveFile,
};

function stageFile(context: RouteContext<unknown>, file: SourceFile) {
  const { db, now } = context.services;
  const size = file.data.length;
  if (size === 0) throw new ApiError(400, 'DOCUMENT_EMPTY');
  if (size > ACCOUNTANT_FILE_LIMITS.maxBytes) throw new ApiError(413, 'ACCOUNTANT_FILE_TOO_LARGE');
  const at = now();
  // Files left unsent are dropped once they expire.
  db.prepare('DELETE FROM accountant_staged_files WHERE expires_at <= ?').run(at.toISOString());
  const link = size > ACCOUNTANT_FILE_LIMITS.linkAboveBytes;
  const compressed = !link && size > ACCOUNTANT_FILE_LIMITS.zipAboveBytes;
  const content = compressed ? zipFiles([file], at, { deflate: true }) : file.data;
  const row: StagedFileRow = {
    id: randomUUID(),
    establishment_id: context.session!.establishmentId,
    file_name: compressed ? `${file.name.replace(/\.[^.]*$/, '')}.zip` : file.name,
    file_size: content.length,
    content,
    delivery: link ? 'link' : 'attachment',
    compressed: compressed ? 1 : 0,
    link_expires_at: link ? new Date(at.getTime() + LINK_LIFETIME_MS).toISOString() : null,
    expires_at: new Date(at.getTime() + STAGED_LIFETIME_MS).toISOString(),
    sent_at: null,
  };
  db.prepare(
    `INSERT INTO accountant_staged_files (id, establishment_id, file_name, file_size, content, delivery, compressed, link_expires_at, expires_at, created_at)
     VALUES (@id, @establishment_id, @file_name, @file_size, @content, @delivery, @compressed, @link_expires_at, @expires_at, @created_at)`,
  ).run({ ...row, created_at: at.toISOString() });
  return { status: 201, body: stagedFileBody(row) };
}

export function stageUpload(context: RouteContext<unknown>) {
  const file = (context.body as Upload).files.file;
  if (!file) throw new ApiError(400, 'FILE_REQUIRED', 'file');
  return stageFile(context, { name: displayName(file.fileName), data: file.data });
}

const storedBody = z.object({
  source: z.string().refine(isAccountantSource, { message: 'INVALID_ACCOUNTANT_SOURCE' }),
  source_id: z.string({ message: 'INVALID_ACCOUNTANT_SOURCE' }).uuid({ message: 'INVALID_ACCOUNTANT_SOURCE' }),
}, { message: 'INVALID_ACCOUNTANT_SOURCE' });

export function stageStored(context: RouteContext<z.infer<typeof storedBody>>) {
  const { source, source_id: id } = context.body;
  const read = STORED_SOURCES[source as AccountantSource];
  const file = read?.(context.services.db, context.session!.establishmentId, id, context.services.now());
  if (!file) throw new ApiError(404, 'ACCOUNTANT_SOURCE_NOT_FOUND');
  return stageFile(context as RouteContext<unknown>, file);
}
export { storedBody as stageStoredBody };

/** The caller's staged file that is still to be sent: another shop's is not found, a sent or expired one is gone. */
export function stagedFileOf(context: RouteContext<unknown>): StagedFileRow {
  const row = context.services.db
    .prepare('SELECT * FROM accountant_staged_files WHERE id = ? AND establishment_id = ?')
    .get(context.params.id, context.session!.establishmentId) as StagedFileRow | undefined;
  if (!row) throw new ApiError(404, 'ACCOUNTANT_FILE_NOT_FOUND');
  if (row.sent_at !== null || row.expires_at <= context.services.now().toISOString()) throw new ApiError(410, 'ACCOUNTANT_FILE_EXPIRED');
  return row;
}

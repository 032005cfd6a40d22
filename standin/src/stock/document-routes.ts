import { randomUUID } from 'node:crypto';
import { createReadStream, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { STOCK_DOCUMENT_MAX_BYTES, stockDocumentTypes } from '@tarvo/caisse-core';
import { ApiError } from '../http/errors.ts';
import { requirePermission, type PermissionFlag } from '../http/permissions.ts';
import { sniffType, type Upload } from '../http/multipart.ts';
import type { ChangeKind } from '@tarvo/caisse-core';
import { route, type RouteContext } from '../http/routes.ts';

interface DocumentRow {
  id: string;
  establishment_id: string;
  owner_kind: string;
  owner_id: string;
  file_name: string;
  content_type: string;
  size_bytes: number;
  uploaded_by_user_id: string | null;
  created_at: string;
  detached_at: string | null;
}

/** Records a justifying document may belong to, with the check that one exists in the shop. */
const OWNERS: Record<string, string> = {
  movements: 'SELECT 1 FROM stock_movements WHERE id = ? AND establishment_id = ?',
};
const OWNER_KIND: Record<string, string> = { movements: 'movement' };

// Room for the multipart envelope around the largest allowed file.
export const UPLOAD_LIMIT = STOCK_DOCUMENT_MAX_BYTES + 64 * 1024;

const shopOf = (context: RouteContext<unknown>) => context.session!.establishmentId;
const folderOf = (context: RouteContext<unknown>) => join(context.services.settings.dataDir, 'stock-documents');

function present(row: DocumentRow) {
  return {
    id: row.id,
    owner_kind: row.owner_kind,
    owner_id: row.owner_id,
    file_name: row.file_name,
    content_type: row.content_type,
    size_bytes: row.size_bytes,
    created_at: row.created_at,
    detached_at: row.detached_at,
  };
}

function ownerCheck(context: RouteContext<unknown>): string {
  const family = context.params.family!;
  const check = OWNERS[family];
  if (!check) throw new ApiError(404, 'NOT_FOUND');
  if (!context.services.db.prepare(check).get(context.params.id, shopOf(context))) throw new ApiError(404, 'MOVEMENT_NOT_FOUND');
  return OWNER_KIND[family]!;
}

/** The right that reads a document, by the record it belongs to: the right over that record. */
const READ_RIGHT: Partial<Record<string, PermissionFlag>> = {
  cash_movement: 'can_manage_cash',
  cheque_deposit: 'can_manage_cheques',
  vat_proof: 'can_view_journal',
  // A drawer's variance document is read beside the session's entries in the journal.
  cash_session: 'can_view_journal',
};

function loadDocument(context: RouteContext<unknown>): DocumentRow {
  const row = context.services.db
    .prepare('SELECT * FROM stock_documents WHERE id = ? AND establishment_id = ?')
    .get(context.params.doc, shopOf(context)) as DocumentRow | undefined;
  if (!row) throw new ApiError(404, 'DOCUMENT_NOT_FOUND');
  return row;
}

function readableDocument(context: RouteContext<unknown>): DocumentRow {
  const row = loadDocument(context);
  requirePermission(context.session!, READ_RIGHT[row.owner_kind] ?? 'can_view_inventory');
  return row;
}

/** A display name safe in a header: no path, no quotes, no control characters. */
export function displayName(name: string): string {
  const base = name.split(/[\\/]/).pop() ?? '';
  const clean = base.replace(/[\u0000-\u001f\u007f"]/g, '').trim().slice(0, 200);
  return clean || 'document';
}

/** Keeps an uploaded file as a justifying document of one record: the bytes on disk, the row in the table. */
export function attachDocument(context: RouteContext<unknown>, ownerKind: string, change: ChangeKind) {
  const file = (context.body as Upload).files.file;
  if (!file) throw new ApiError(400, 'FILE_REQUIRED', 'file');
  if (file.data.length === 0) throw new ApiError(400, 'DOCUMENT_EMPTY');
  if (file.data.length > STOCK_DOCUMENT_MAX_BYTES) throw new ApiError(413, 'DOCUMENT_TOO_LARGE', `at most ${STOCK_DOCUMENT_MAX_BYTES} bytes`);
  // The bytes decide, whatever the name or the declared type say.
  const type = sniffType(file.data);
  if (!type || !(stockDocumentTypes as readonly string[]).includes(type)) throw new ApiError(415, 'DOCUMENT_TYPE_NOT_ALLOWED');

  const row: DocumentRow = {
    id: randomUUID(),
    establishment_id: shopOf(context),
    owner_kind: ownerKind,
    owner_id: context.params.id!,
    file_name: displayName(file.fileName),
    content_type: type,
    size_bytes: file.data.length,
    uploaded_by_user_id: context.session!.userId,
    created_at: context.services.now().toISOString(),
    detached_at: null,
  };
  mkdirSync(folderOf(context), { recursive: true, mode: 0o700 });
  const path = join(folderOf(context), row.id);
  writeFileSync(path, file.data, { mode: 0o600 });
  try {
    context.services.db
      .prepare(`INSERT INTO stock_documents (${Object.keys(row).join(', ')}) VALUES (${Object.keys(row).map((key) => `@${key}`).join(', ')})`)
      .run(row);
  } catch (error) {
    rmSync(path, { force: true });
    throw error;
  }
  context.changed(change);
  return { status: 201, body: present(row) };
}

/** The documents still attached to one record, oldest first. */
export function documentsOf(context: RouteContext<unknown>, ownerKind: string) {
  const rows = context.services.db
    .prepare('SELECT * FROM stock_documents WHERE establishment_id = ? AND owner_kind = ? AND owner_id = ? AND detached_at IS NULL ORDER BY created_at, id')
    .all(shopOf(context), ownerKind, context.params.id) as DocumentRow[];
  return rows.map(present);
}

export const documentRoutes = [
  route({
    method: 'POST',
    path: '/stock-documents/:family/:id',
    access: 'session',
    permission: 'can_adjust_stock',
    upload: { limitBytes: UPLOAD_LIMIT },
    handle: (context) => attachDocument(context, ownerCheck(context), 'stock.changed'),
  }),
  route({
    method: 'GET',
    path: '/stock-documents/:family/:id',
    access: 'session',
    permission: 'can_view_inventory',
    handle: (context) => ({ body: documentsOf(context, ownerCheck(context)) }),
  }),
  route({
    method: 'GET',
    path: '/stock-documents/:doc/url',
    access: 'session',
    handle(context) {
      const row = readableDocument(context);
      return { body: { url: `/stock-documents/${encodeURIComponent(row.id)}/content`, content_type: row.content_type, file_name: row.file_name } };
    },
  }),
  route({
    method: 'GET',
    path: '/stock-documents/:doc/content',
    access: 'session',
    handle(context) {
      const row = readableDocument(context);
      const path = join(folderOf(context), row.id);
      return {
        stream(response) {
          response.writeHead(200, {
            'Content-Type': row.content_type,
            'Content-Length': row.size_bytes,
            'Content-Disposition': `attachment; filename*=UTF-8''${encodeURIComponent(row.file_name)}`,
            'X-Content-Type-Options': 'nosniff',
          });
          createReadStream(path).on('error', () => response.destroy()).pipe(response);
        },
      };
    },
  }),
  route({
    method: 'PATCH',
    path: '/stock-documents/:doc/detach',
    access: 'session',
    permission: 'can_adjust_stock',
    handle(context) {
      const row = loadDocument(context);
      if (row.detached_at === null) {
        row.detached_at = context.services.now().toISOString();
        context.services.db.prepare('UPDATE stock_documents SET detached_at = ? WHERE id = ?').run(row.detached_at, row.id);
        context.changed('stock.changed');
      }
      return { body: present(row) };
    },
  }),
];

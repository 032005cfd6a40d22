import { randomUUID } from 'node:crypto';
import { basename } from 'node:path';
import { SUPPORTING_DOCUMENT_MAX_BYTES, SUPPORTING_DOCUMENT_TYPES } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { route } from '../http/routes.ts';

/** Room for the form's own boundaries and headers around the largest file. */
const FORM_OVERHEAD_BYTES = 64 * 1024;

interface DocumentRow {
  id: string;
  file_name: string;
  content_type: string;
  size_bytes: number;
  created_at: string;
}

function sessionOfShop(db: Db, id: string, establishmentId: string): void {
  if (!db.prepare('SELECT 1 FROM cash_sessions WHERE id = ? AND establishment_id = ?').get(id, establishmentId)) throw new ApiError(404, 'SESSION_NOT_FOUND');
}

/** The documents that support a cash session's variance: attached after the closing, listed with the session. */
export const sessionDocumentRoutes = [
  route({
    method: 'POST',
    path: '/stock-documents/cash-sessions/:id',
    access: 'session',
    permission: 'can_close_session',
    multipart: { limitBytes: SUPPORTING_DOCUMENT_MAX_BYTES + FORM_OVERHEAD_BYTES },
    handle({ services, session, params, form, changed }) {
      sessionOfShop(services.db, params.id!, session!.establishmentId);
      const file = form?.find((part) => part.name === 'file' && part.filename !== null);
      if (!file) throw new ApiError(400, 'DOCUMENT_FILE_REQUIRED');
      if (!(SUPPORTING_DOCUMENT_TYPES as readonly string[]).includes(file.contentType)) throw new ApiError(415, 'DOCUMENT_TYPE_REFUSED');
      if (file.data.length === 0) throw new ApiError(400, 'DOCUMENT_EMPTY');
      if (file.data.length > SUPPORTING_DOCUMENT_MAX_BYTES) throw new ApiError(413, 'DOCUMENT_TOO_LARGE');
      // Only the last segment of the name the browser sent, so no path ever comes along.
      const fileName = basename(file.filename!.replace(/\\/g, '/')).slice(0, 200) || 'document';
      const row: DocumentRow = { id: randomUUID(), file_name: fileName, content_type: file.contentType, size_bytes: file.data.length, created_at: services.now().toISOString() };
      services.db
        .prepare(
          `INSERT INTO cash_session_documents (id, cash_session_id, file_name, content_type, size_bytes, content, uploaded_by, created_at)
           VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
        )
        .run(row.id, params.id, row.file_name, row.content_type, row.size_bytes, file.data, session!.userId, row.created_at);
      changed('session.changed');
      return { status: 201, body: row };
    },
  }),
  route({
    method: 'GET',
    path: '/stock-documents/cash-sessions/:id',
    access: 'session',
    handle({ services, session, params }) {
      sessionOfShop(services.db, params.id!, session!.establishmentId);
      const rows = services.db
        .prepare('SELECT id, file_name, content_type, size_bytes, created_at FROM cash_session_documents WHERE cash_session_id = ? ORDER BY created_at, rowid')
        .all(params.id) as DocumentRow[];
      return { body: rows };
    },
  }),
];

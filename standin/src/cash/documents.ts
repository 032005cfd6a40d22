import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { route } from '../http/routes.ts';
import { attachDocument, documentsOf, UPLOAD_LIMIT } from '../stock/document-routes.ts';

const OWNER_KIND = 'cash_session';

function requireSessionOfShop(db: Db, id: string, establishmentId: string): void {
  if (!db.prepare('SELECT 1 FROM cash_sessions WHERE id = ? AND establishment_id = ?').get(id, establishmentId)) throw new ApiError(404, 'SESSION_NOT_FOUND');
}

/** The documents that support a cash session's variance: kept as every justifying document, under the right to close. */
export const sessionDocumentRoutes = [
  route({
    method: 'POST',
    path: '/stock-documents/cash-sessions/:id',
    access: 'session',
    permission: 'can_close_session',
    upload: { limitBytes: UPLOAD_LIMIT },
    handle(context) {
      requireSessionOfShop(context.services.db, context.params.id!, context.session!.establishmentId);
      return attachDocument(context, OWNER_KIND, 'session.changed');
    },
  }),
  route({
    method: 'GET',
    path: '/stock-documents/cash-sessions/:id',
    access: 'session',
    handle(context) {
      requireSessionOfShop(context.services.db, context.params.id!, context.session!.establishmentId);
      return { body: documentsOf(context, OWNER_KIND) };
    },
  }),
];

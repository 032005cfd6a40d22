// The signed archives of the journal and closures: made on request for a period, listed newest
// first, and handed out by signed address once ready. Everything here needs the journal export right.

import { ARCHIVE_EXPORTS_PAGE_SIZE, archiveExportRequestSchema, archiveFileName, type ArchiveExportRequest } from '@tarvo/caisse-core';
import { z } from 'zod';
import { validate } from '../http/body.ts';
import { ApiError } from '../http/errors.ts';
import { route, type RouteContext } from '../http/routes.ts';
import { appendTechnicalEvent } from '../journal/technical-events.ts';
import { dayIn, shopTimeZone } from '../priceRules/shop-clock.ts';
import { archivePageOf, archiveRowOf, archiveStatusAt, createArchive, storedArchiveOf } from './exports.ts';

const exportRight = { access: 'session' as const, permission: 'can_export_journal' as const };

const MAX_PAGE_SIZE = 50;
const pageNumber = z.coerce.number({ error: 'INVALID_PAGE' }).int({ error: 'INVALID_PAGE' }).positive({ error: 'INVALID_PAGE' });
export const pageQuery = z.object({ page: pageNumber.default(1), page_size: pageNumber.max(MAX_PAGE_SIZE, { error: 'INVALID_PAGE' }).default(ARCHIVE_EXPORTS_PAGE_SIZE) });

const heldBody = z.strictObject({ status: z.enum(['pending', 'failed'], { error: 'INVALID_ARCHIVE_STATUS' }) });

/** Makes the archive of the asked days for the shop (or its training twin). */
export function exportOf(context: RouteContext<ArchiveExportRequest>, shop = context.session!.establishmentId) {
  const { db, now } = context.services;
  const { period_start: firstDay, period_end: lastDay } = context.body;
  // An archive holds what is already sealed: no day after today in the shop.
  if (lastDay > dayIn(now(), shopTimeZone(db, shop))) throw new ApiError(400, 'INVALID_PERIOD');
  const row = createArchive(db, shop, { firstDay, lastDay }, { userId: context.session!.userId, closure: null }, now());
  return { status: 201, body: archiveRowOf(row, now()) };
}

/** The signed address of one of the shop's (or its training twin's) ready archives, under the name it is saved as. */
export function downloadOf(context: RouteContext<unknown>, shop = context.session!.establishmentId, archiveId = context.params.id!, fileName = archiveFileName) {
  const { db, documents, now } = context.services;
  const row = storedArchiveOf(db, shop, archiveId);
  const status = archiveStatusAt(row, now());
  if (status === 'failed') throw new ApiError(409, 'ARCHIVE_FAILED');
  if (status !== 'ready' || !row.content) throw new ApiError(409, 'ARCHIVE_NOT_READY');
  appendTechnicalEvent(db, {
    establishmentId: shop,
    occurredAt: now().toISOString(),
    eventCode: 'archive_downloaded',
    actorUserId: context.session!.userId,
    payload: { archive_id: row.id, trigger: row.closure_period_type ? 'closure' : 'manual' },
  });
  return { body: { url: documents.publish({ bytes: row.content, contentType: 'application/zip', fileName: fileName(row) }) } };
}

export const archiveExportRoutes = [
  route({ ...exportRight, method: 'POST', path: '/archive/export', body: archiveExportRequestSchema, handle: (context) => exportOf(context) }),
  route({
    ...exportRight,
    method: 'GET',
    path: '/archive/exports',
    handle(context) {
      const { page, page_size: pageSize } = validate(pageQuery, Object.fromEntries(context.query));
      return { body: archivePageOf(context.services.db, context.session!.establishmentId, page, pageSize, context.services.now()) };
    },
  }),
  route({ ...exportRight, method: 'GET', path: '/archive/export/:id/download', whileShopInactive: true, handle: (context) => downloadOf(context) }),
  // Tests hold an archive as being made, or make it fail.
  route({
    method: 'POST',
    path: '/testing/archive/export/:id',
    access: 'session',
    handle(context) {
      const { db, settings, now } = context.services;
      if (!settings.testRoutes) throw new ApiError(404, 'NOT_FOUND');
      const { status } = validate(heldBody, context.body);
      const row = storedArchiveOf(db, context.session!.establishmentId, context.params.id!);
      db.prepare('UPDATE archive_exports SET status = ?, ready_at = NULL WHERE id = ?').run(status, row.id);
      return { body: archiveRowOf({ ...row, status, ready_at: null }, now()) };
    },
  }),
];

// The training journals of the shop, for its owners outside training: the list, a twin's own
// chain in the journal's shape, its verification and its archives, as the shop's journal has them.

import { archiveExportRequestSchema, trainingArchiveFileName } from '@tarvo/caisse-core';
import { validate } from '../http/body.ts';
import { route, type RouteContext } from '../http/routes.ts';
import { periodEntries, periodOf as journalPeriodOf } from '../journal/routes.ts';
import { verifyAskedPeriod } from '../journal/verification.ts';
import { archivePageOf } from './exports.ts';
import { downloadOf, exportOf, pageQuery } from './routes.ts';
import { requireOwnerOutsideTraining, trainingJournalsOf, twinOf } from './training.ts';

const access = { access: 'session' as const, whileShopInactive: true };

/** The twin a request names, once the caller is known to be an owner of its shop outside training. */
function askedTwin(context: RouteContext<unknown>): string {
  requireOwnerOutsideTraining(context.session!);
  return twinOf(context.services.db, context.session!.establishmentId, context.params.id!);
}

export const trainingJournalRoutes = [
  route({
    ...access,
    method: 'GET',
    path: '/archive/training',
    handle(context) {
      requireOwnerOutsideTraining(context.session!);
      return { body: trainingJournalsOf(context.services.db, context.session!.establishmentId) };
    },
  }),
  route({
    ...access,
    method: 'GET',
    path: '/archive/training/:id/journal',
    handle: (context) => ({ body: periodEntries(context.services.db, askedTwin(context), journalPeriodOf(context.query)) }),
  }),
  route({
    ...access,
    method: 'POST',
    path: '/archive/training/:id/verify',
    handle: (context) => ({ body: verifyAskedPeriod(context.services, context.session!, askedTwin(context), context.body) }),
  }),
  route({
    access: 'session',
    method: 'POST',
    path: '/archive/training/:id/export',
    body: archiveExportRequestSchema,
    handle: (context) => exportOf(context, askedTwin(context)),
  }),
  route({
    ...access,
    method: 'GET',
    path: '/archive/training/:id/exports',
    handle(context) {
      const twin = askedTwin(context);
      const { page, page_size: pageSize } = validate(pageQuery, Object.fromEntries(context.query));
      return { body: archivePageOf(context.services.db, twin, page, pageSize, context.services.now()) };
    },
  }),
  route({
    ...access,
    method: 'GET',
    path: '/archive/training/:id/export/:exportId/download',
    handle: (context) => downloadOf(context, askedTwin(context), context.params.exportId!, trainingArchiveFileName),
  }),
];

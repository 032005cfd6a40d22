// The invoice list's exports: how many documents the filter holds against the cap, the jobs, and
// a prepared archive's signed address. Everything here needs the invoicing right.

import { z } from 'zod';
import { ApiError } from '../../http/errors.ts';
import { pathShopOf } from '../../http/permissions.ts';
import { route, type RouteContext } from '../../http/routes.ts';
import { createExportJob, exportJobPage, readyArchiveOf } from './export-jobs.ts';
import { exportFilterBody, exportSelectionOf, filterQueryOf } from './export-selection.ts';

const EXPORTS = '/establishments/:establishment/invoices/exports';
const invoiceRight = { access: 'session' as const, permission: 'can_issue_invoice' as const };
const PAGE_SIZE_MAX = 50;

function selectionOf(context: RouteContext<unknown>, filter: URLSearchParams) {
  const { db, now, settings } = context.services;
  const selection = exportSelectionOf(db, pathShopOf(context), now(), filter);
  return { selection, max: settings.documentExportMax };
}

function whole(query: URLSearchParams, name: string, fallback: number, max: number): number {
  const text = query.get(name);
  if (text === null || text === '') return fallback;
  const value = Number(text);
  if (!Number.isInteger(value) || value < 1 || value > max) throw new ApiError(400, 'INVALID_EXPORT_QUERY', name);
  return value;
}

export const invoiceExportRoutes = [
  route({
    ...invoiceRight,
    method: 'GET',
    path: `${EXPORTS}/preview`,
    handle(context) {
      const { selection, max } = selectionOf(context, context.query);
      const count = selection.documents.length;
      return { body: { count, max, over_cap: count > max } };
    },
  }),
  route({
    ...invoiceRight,
    method: 'POST',
    path: EXPORTS,
    body: z.union([exportFilterBody, z.undefined()]),
    handle(context) {
      const { selection, max } = selectionOf(context, filterQueryOf(context.body ?? {}));
      if (selection.documents.length === 0) throw new ApiError(422, 'EXPORT_EMPTY');
      if (selection.documents.length > max) throw new ApiError(422, 'EXPORT_TOO_LARGE', String(max));
      const { db, now } = context.services;
      return { status: 201, body: createExportJob(db, pathShopOf(context), context.session!.userId, selection, now()) };
    },
  }),
  route({
    ...invoiceRight,
    method: 'GET',
    path: EXPORTS,
    handle(context) {
      const page = whole(context.query, 'page', 1, 1_000_000);
      const pageSize = whole(context.query, 'page_size', 10, PAGE_SIZE_MAX);
      return { body: exportJobPage(context.services.db, pathShopOf(context), page, pageSize, context.services.now()) };
    },
  }),
  route({
    ...invoiceRight,
    method: 'GET',
    path: `${EXPORTS}/:id/download`,
    whileShopInactive: true,
    handle(context) {
      const { db, documents, now } = context.services;
      const archive = readyArchiveOf(db, pathShopOf(context), context.params.id!, now());
      return { body: { url: documents.publish({ bytes: archive.data, contentType: 'application/zip', fileName: archive.name }), filename: archive.name } };
    },
  }),
];

// The closure routes: previews, sealing, lists, reports and their print-outs, and the schedule.

import type { ServerResponse } from 'node:http';
import { z } from 'zod';
import { ApiError } from '../http/errors.ts';
import { route, type RouteContext } from '../http/routes.ts';
import { shopTimeZone } from '../priceRules/shop-clock.ts';
import { draftClosure, previewOf, sealClosure } from './engine.ts';
import { listClosures, listFilterOf, rowOf } from './list.ts';
import { pdfFileNameOf, printRowsOf, reportPdfOf } from './print-out.ts';
import { liveReportOf, sealedReportOf, type ClosureReport } from './report.ts';
import { readSchedule, writeSchedule } from './schedule.ts';
import { CLOSURE_KINDS, type ClosureKind } from './sealed-closures.ts';

function kindOf(context: RouteContext<unknown>): ClosureKind {
  const kind = context.params.kind as ClosureKind;
  if (!CLOSURE_KINDS.includes(kind)) throw new ApiError(404, 'CLOSURE_KIND_NOT_FOUND', kind);
  return kind;
}

function numberOf(context: RouteContext<unknown>): number {
  const number = context.params.number!;
  if (!/^[1-9]\d{0,8}$/.test(number)) throw new ApiError(404, 'CLOSURE_NOT_FOUND', number);
  return Number(number);
}

const sealedReport = (context: RouteContext<unknown>) =>
  sealedReportOf(context.services.db, context.session!.establishmentId, kindOf(context), numberOf(context));
const liveReport = (context: RouteContext<unknown>) => liveReportOf(context.services.db, context.session!.establishmentId, context.services.now());

const printSchema = z.object({ columns: z.number({ message: 'INVALID_COLUMNS' }).int('INVALID_COLUMNS').min(16, 'INVALID_COLUMNS').max(80, 'INVALID_COLUMNS') });

function pdfReply(context: RouteContext<unknown>, report: ClosureReport, number: number | null) {
  const bytes = reportPdfOf(context.services.db, context.session!.establishmentId, report, number);
  return {
    stream(response: ServerResponse) {
      response.writeHead(200, { 'Content-Type': 'application/pdf', 'Content-Disposition': `attachment; filename="${pdfFileNameOf(report, number)}"`, 'Content-Length': bytes.length });
      response.end(bytes);
    },
  };
}

const printReply = (context: RouteContext<unknown>, report: ClosureReport, number: number | null) => ({
  body: { rows: printRowsOf(context.services.db, context.session!.establishmentId, report, number, (context.body as z.infer<typeof printSchema>).columns) },
});

const INVALID = { message: 'INVALID_CLOSURE_SCHEDULE' };
const scheduleSchema = z
  .object({
    closing_hour: z.number(INVALID).int(INVALID).min(0, INVALID).max(23, INVALID),
    fiscal_year_start_month: z.number(INVALID).int(INVALID).min(1, INVALID).max(12, INVALID),
    auto_daily_close: z.boolean(INVALID),
  }, INVALID)
  .strict();

const scheduleReply = (context: RouteContext<unknown>) => {
  const shop = context.session!.establishmentId;
  return { ...readSchedule(context.services.db, shop), timezone: shopTimeZone(context.services.db, shop) };
};

export const closureRoutes = [
  route({
    method: 'GET',
    path: '/fiscal-closures/:kind/preview',
    access: 'session',
    permission: 'can_view_journal',
    handle(context) {
      const { db } = context.services;
      const shop = context.session!.establishmentId;
      const at = context.services.now();
      return { body: previewOf(db, shop, draftClosure(db, shop, kindOf(context), at), at) };
    },
  }),
  route({
    method: 'POST',
    path: '/fiscal-closures/:kind/close',
    access: 'session',
    permission: 'can_close_z',
    body: z.object({}).strict(),
    handle(context) {
      const { db } = context.services;
      const shop = context.session!.establishmentId;
      const at = context.services.now();
      const sealed = sealClosure(db, shop, draftClosure(db, shop, kindOf(context), at), { userId: context.session!.userId, at });
      return { status: 201, body: rowOf(db, sealed) };
    },
  }),
  route({
    method: 'GET',
    path: '/fiscal-closures/:kind',
    access: 'session',
    permission: 'can_view_journal',
    handle(context) {
      const kind = kindOf(context);
      return { body: listClosures(context.services.db, context.session!.establishmentId, kind, listFilterOf(kind, context.query)) };
    },
  }),
  route({ method: 'GET', path: '/fiscal-closures/daily/live', access: 'session', permission: 'can_view_journal', handle: (context) => ({ body: liveReport(context) }) }),
  route({ method: 'GET', path: '/fiscal-closures/daily/live/pdf', access: 'session', permission: 'can_view_journal', handle: (context) => pdfReply(context, liveReport(context), null) }),
  route({
    method: 'POST',
    path: '/fiscal-closures/daily/live/print',
    access: 'session',
    permission: 'can_view_journal',
    body: printSchema,
    handle: (context) => printReply(context, liveReport(context), null),
  }),
  route({ method: 'GET', path: '/fiscal-closures/:kind/:number/report', access: 'session', permission: 'can_view_journal', handle: (context) => ({ body: sealedReport(context) }) }),
  route({
    method: 'GET',
    path: '/fiscal-closures/:kind/:number/pdf',
    access: 'session',
    permission: 'can_view_journal',
    handle: (context) => pdfReply(context, sealedReport(context), numberOf(context)),
  }),
  route({
    method: 'POST',
    path: '/fiscal-closures/daily/:number/print',
    access: 'session',
    permission: 'can_view_journal',
    body: printSchema,
    handle: (context) => printReply(context, sealedReportOf(context.services.db, context.session!.establishmentId, 'daily', numberOf(context)), numberOf(context)),
  }),
  route({
    method: 'GET',
    path: '/establishments/me/closure-schedule',
    access: 'session',
    handle: (context) => ({ body: scheduleReply(context) }),
  }),
  route({
    method: 'PUT',
    path: '/establishments/me/closure-schedule',
    access: 'session',
    body: scheduleSchema,
    handle(context) {
      if (context.session!.role !== 'owner') throw new ApiError(403, 'OWNER_ROLE_REQUIRED');
      if (context.session!.trainingSessionId) throw new ApiError(403, 'TRAINING_SCOPE_MISMATCH');
      writeSchedule(context.services.db, context.session!.establishmentId, context.body as z.infer<typeof scheduleSchema>);
      context.changed('establishment.changed');
      return { body: scheduleReply(context) };
    },
  }),
];

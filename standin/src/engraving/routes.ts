import { markingDeclarationBody, markingSelectionBody, type MarkingRow } from '@tarvo/caisse-core';
import { z } from 'zod';
import { ApiError } from '../http/errors.ts';
import { route, type RouteContext } from '../http/routes.ts';
import { dayIn, shopTimeZone } from '../priceRules/shop-clock.ts';
import { parsedQuery } from '../tradeIns/register.ts';
import { declaredRows, declareMarkings, selectedRows } from './declarations.ts';
import { markingFile } from './marking-file.ts';
import { allMarkingRows, rowsToDeclare, wireRow } from './marking-rows.ts';

// The markings the shop declares to its identification operator: what is left to declare, what it
// declared, the files it deposits, and its declarations. Journal exporters only.

const right = { access: 'session' as const, permission: 'can_export_journal' as const };
const shopOf = (context: RouteContext<unknown>) => context.session!.establishmentId;

const limitOf = (fallback: number) =>
  z.object({ limit: z.coerce.number({ error: 'INVALID_LIMIT' }).int({ error: 'INVALID_LIMIT' }).min(1, { error: 'INVALID_LIMIT' }).max(500, { error: 'INVALID_LIMIT' }).default(fallback) });

const instant = z.string({ error: 'INVALID_PERIOD' }).refine((text) => !Number.isNaN(Date.parse(text)), { error: 'INVALID_PERIOD' });
const periodQuery = z.object({ from: instant, to: instant }).refine(({ from, to }) => Date.parse(from) <= Date.parse(to), { error: 'INVALID_PERIOD' });

const within = (row: MarkingRow, from: number, to: number) => {
  const at = Date.parse(row.assigned_at ?? row.released_at!);
  return at >= from && at <= to;
};

const today = (context: RouteContext<unknown>) => dayIn(context.services.now(), shopTimeZone(context.services.db, shopOf(context)));

export const engravingRoutes = [
  route({
    ...right,
    method: 'GET',
    path: '/engraving/to-declare',
    handle(context) {
      const { limit } = parsedQuery(limitOf(200), context.query);
      const rows = rowsToDeclare(context.services.db, shopOf(context));
      return { body: { rows: rows.slice(0, limit).map(wireRow), has_more: rows.length > limit } };
    },
  }),
  route({ ...right, method: 'GET', path: '/engraving/to-declare/count', handle: (context) => ({ body: { count: rowsToDeclare(context.services.db, shopOf(context)).length } }) }),
  route({
    ...right,
    method: 'GET',
    path: '/engraving/declared',
    handle(context) {
      const { limit } = parsedQuery(limitOf(100), context.query);
      return { body: declaredRows(context.services.db, shopOf(context), limit) };
    },
  }),
  route({
    ...right,
    method: 'POST',
    path: '/engraving/to-declare/export',
    body: markingSelectionBody,
    handle(context) {
      const { db, documents } = context.services;
      const { rows } = selectedRows(db, shopOf(context), context.body.items);
      if (rows.length === 0) throw new ApiError(409, 'INVALID_MARKING_SELECTION');
      return { body: { url: documents.publish(markingFile(db, shopOf(context), rows, `marquages-a-declarer-${today(context)}.csv`)) } };
    },
  }),
  route({
    ...right,
    method: 'GET',
    path: '/engraving/export',
    handle(context) {
      const { db, documents } = context.services;
      const period = parsedQuery(periodQuery, context.query);
      const [from, to] = [Date.parse(period.from), Date.parse(period.to)];
      const rows = allMarkingRows(db, shopOf(context)).filter((row) => within(row, from, to)).reverse();
      return { body: { url: documents.publish(markingFile(db, shopOf(context), rows, 'marquages.csv')) } };
    },
  }),
  route({
    ...right,
    method: 'POST',
    path: '/engraving/declarations',
    body: markingDeclarationBody,
    handle(context) {
      const session = context.session!;
      const outcome = declareMarkings(context.services.db, { shop: session.establishmentId, userId: session.userId, now: context.services.now() }, context.body);
      return { body: outcome };
    },
  }),
];

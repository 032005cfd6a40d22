// `/customer-segments`: the shop owner's saved segments, their counts, previews and contact lists.

import { segmentExportInput, segmentInput, segmentPreviewInput, validateSegmentDefinition, type SegmentChannel } from '@tarvo/caisse-core';
import { ApiError } from '../http/errors.ts';
import { route, type Route, type RouteContext } from '../http/routes.ts';
import { recordExport } from '../journal/export-events.ts';
import { csvDownload } from '../customers/exports.ts';
import { displayNameOf } from '../customers/directory.ts';
import { requireOwner } from '../routes/terminals.ts';
import { evaluableDefinition, segmentCustomerIds, unavailableConditions } from './evaluate.ts';
import { segmentAudience } from './reach.ts';
import { createSegment, deleteSegment, findSegment, listSegments, replaceSegment } from './store.ts';
import type { SegmentRecord } from '@tarvo/caisse-core';

const shopOf = (context: RouteContext<unknown>) => context.session!.establishmentId;

/** A record as answered: with the conditions that keep it from being counted here. */
const presented = (segment: SegmentRecord) => ({ ...segment, unavailable: unavailableConditions(segment.definition) });

/** A rule is saved only in a form the language accepts. */
function checkedDefinition(raw: unknown) {
  const checked = validateSegmentDefinition(raw);
  if (!checked.definition) throw new ApiError(400, 'INVALID_SEGMENT_DEFINITION', undefined, { unavailable: checked.unavailable });
  return checked.definition;
}

function members(context: RouteContext<unknown>, raw: unknown): Set<string> {
  return segmentCustomerIds(context.services.db, shopOf(context), evaluableDefinition(raw), context.services.now());
}

const EXPORT_COLUMNS: Record<SegmentChannel, string> = { email: 'email', sms: 'phone' };

const owned = { access: 'session', permission: 'can_view_customers' } as const;

export const customerSegmentRoutes: Route[] = [
  route({
    method: 'GET',
    path: '/customer-segments',
    ...owned,
    handle(context) {
      requireOwner(context.session!);
      return { body: { items: listSegments(context.services.db, shopOf(context)).map(presented) } };
    },
  }),
  route({
    method: 'GET',
    path: '/customer-segments/counts',
    ...owned,
    handle(context) {
      requireOwner(context.session!);
      const counts: Record<string, number | null> = {};
      for (const segment of listSegments(context.services.db, shopOf(context))) {
        counts[segment.id] = unavailableConditions(segment.definition).length > 0 ? null : members(context, segment.definition).size;
      }
      return { body: { counts } };
    },
  }),
  route({
    method: 'GET',
    path: '/customer-segments/:id',
    ...owned,
    handle(context) {
      requireOwner(context.session!);
      return { body: presented(findSegment(context.services.db, shopOf(context), context.params.id!)) };
    },
  }),
  route({
    method: 'POST',
    path: '/customer-segments',
    ...owned,
    body: segmentInput,
    handle(context) {
      requireOwner(context.session!);
      const definition = checkedDefinition(context.body.definition);
      const created = createSegment(context.services.db, shopOf(context), context.body.name, definition, context.services.now().toISOString());
      return { status: 201, body: presented(created) };
    },
  }),
  route({
    method: 'PUT',
    path: '/customer-segments/:id',
    ...owned,
    body: segmentInput,
    handle(context) {
      requireOwner(context.session!);
      const definition = checkedDefinition(context.body.definition);
      const at = context.services.now().toISOString();
      return { body: presented(replaceSegment(context.services.db, shopOf(context), context.params.id!, context.body.name, definition, at)) };
    },
  }),
  route({
    method: 'DELETE',
    path: '/customer-segments/:id',
    ...owned,
    handle(context) {
      requireOwner(context.session!);
      deleteSegment(context.services.db, shopOf(context), context.params.id!);
      return { status: 204 };
    },
  }),
  route({
    method: 'POST',
    path: '/customer-segments/preview',
    ...owned,
    body: segmentPreviewInput,
    handle(context) {
      requireOwner(context.session!);
      const audience = segmentAudience(context.services.db, shopOf(context), members(context, context.body.definition), context.body.include_existing_customers);
      return { body: audience.preview() };
    },
  }),
  route({
    method: 'POST',
    path: '/customer-segments/export',
    ...owned,
    body: segmentExportInput,
    handle(context) {
      requireOwner(context.session!);
      const { channel, include_existing_customers: includeExisting, segment_id: segmentId, definition } = context.body;
      const shop = shopOf(context);
      const raw = segmentId === undefined ? definition : findSegment(context.services.db, shop, segmentId).definition;
      const reached = segmentAudience(context.services.db, shop, members(context, raw), includeExisting).reachesBy(channel);
      const column = EXPORT_COLUMNS[channel];
      recordExport(context, `segment_${channel}_csv`, reached.length);
      const rows = [['name', column], ...reached.map((customer) => [displayNameOf(customer), String(customer[column] ?? '')])];
      return csvDownload(context.services.db, shop, rows, `liste-${channel}.csv`);
    },
  }),
];

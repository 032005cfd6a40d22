import { customerCreateInput, customerUpdateInput, type CustomerInput } from '@tarvo/caisse-core';
import { z } from 'zod';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { route, type RouteContext } from '../http/routes.ts';
import { findRecord, rewriteRecord, type RecordRow } from '../resources/resource.ts';
import { assertEmailFree, createCustomer, CUSTOMER_FAMILY, customerDataOf, mergeCustomer } from './customers.ts';

const RECENT_COUNT = 8;

/** The latest of the record's own change and its last sale: what the sheet calls last activity. */
const LAST_ACTIVITY = `max(r.updated_at, COALESCE((SELECT max(s.created_at) FROM sales s WHERE s.establishment_id = r.establishment_id AND s.customer_id = r.id), ''))`;

interface PresentedRow extends RecordRow {
  last_activity: string;
  origin_name: string | null;
}

const PRESENTED = `SELECT r.*, ${LAST_ACTIVITY} AS last_activity,
    (SELECT e.name FROM establishments e WHERE e.id = r.data ->> '$.origin_establishment_id') AS origin_name
  FROM records r`;

function present(row: PresentedRow): Record<string, unknown> {
  return {
    ...customerDataOf(row),
    id: row.id,
    version_id: row.version_id,
    created_at: row.created_at,
    updated_at: row.last_activity,
    origin_establishment_name: row.origin_name,
  };
}

function presented(db: Db, establishmentId: string, id: string): Record<string, unknown> {
  const row = db.prepare(`${PRESENTED} WHERE r.family = ? AND r.establishment_id = ? AND r.id = ?`).get(CUSTOMER_FAMILY, establishmentId, id) as PresentedRow | undefined;
  if (!row) throw new ApiError(404, 'CUSTOMER_NOT_FOUND', id);
  return present(row);
}

const shopOf = (context: RouteContext<unknown>) => context.session!.establishmentId;

/** Every customer of the shop as the service answers them, oldest first: the list filters and sorts these. */
export function presentedCustomers(db: Db, establishmentId: string): Record<string, unknown>[] {
  const rows = db.prepare(`${PRESENTED} WHERE r.family = ? AND r.establishment_id = ? ORDER BY r.seq`).all(CUSTOMER_FAMILY, establishmentId) as PresentedRow[];
  return rows.map(present);
}

/** The active customers last sold to or changed in the shop, for the pickers. */
function recentCustomers(db: Db, establishmentId: string) {
  const rows = db
    .prepare(
      `${PRESENTED} WHERE r.family = ? AND r.establishment_id = ? AND COALESCE(r.data ->> '$.status', 'active') = 'active'
        ORDER BY last_activity DESC, r.seq DESC LIMIT ?`,
    )
    .all(CUSTOMER_FAMILY, establishmentId, RECENT_COUNT) as PresentedRow[];
  return { items: rows.map(present) };
}

const patchBody = customerUpdateInput.extend({ expected_version_id: z.string({ error: 'INVALID_CUSTOMER' }).min(1, { error: 'INVALID_CUSTOMER' }).optional() });

export const customerRecordRoutes = [
  route({
    method: 'GET',
    path: '/customers/recent',
    access: 'session',
    permission: 'can_view_customers',
    handle: (context) => ({ body: recentCustomers(context.services.db, shopOf(context)) }),
  }),
  route({
    method: 'GET',
    path: '/customers/:id',
    access: 'session',
    permission: 'can_view_customers',
    handle: (context) => ({ body: presented(context.services.db, shopOf(context), context.params.id!) }),
  }),
  route({
    method: 'POST',
    path: '/customers',
    access: 'session',
    permission: 'can_edit_customers',
    body: customerCreateInput,
    handle(context) {
      const { db, now } = context.services;
      const id = createCustomer(db, shopOf(context), context.body as CustomerInput, now().toISOString());
      return { status: 201, body: presented(db, shopOf(context), id) };
    },
  }),
  route({
    method: 'PATCH',
    path: '/customers/:id',
    access: 'session',
    permission: 'can_edit_customers',
    body: patchBody,
    handle(context) {
      const { db, now } = context.services;
      const shop = shopOf(context);
      const row = findRecord(db, CUSTOMER_FAMILY, shop, context.params.id!);
      if (!row) throw new ApiError(404, 'CUSTOMER_NOT_FOUND', context.params.id);
      const { expected_version_id: expected, ...input } = context.body as z.output<typeof patchBody>;
      if (expected !== undefined && expected !== row.version_id) throw new ApiError(409, 'VERSION_CONFLICT', CUSTOMER_FAMILY, { current: presented(db, shop, row.id) });
      const stored = customerDataOf(row);
      // An erased record stays erased: nothing may be written back into it.
      if (stored.status === 'anonymized') throw new ApiError(409, 'CUSTOMER_ANONYMIZED');
      const at = now().toISOString();
      const data = mergeCustomer(stored, input, at);
      if (input.email !== undefined) assertEmailFree(db, shop, data.email, row.id);
      rewriteRecord(db, row, data, at);
      return { body: presented(db, shop, row.id) };
    },
  }),
];

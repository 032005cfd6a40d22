// Column preferences and saved views of the shop's lists. Both live in the generic record store:
// preferences one record per list and user, views one record each, personal ones seen by their
// author only, shared ones by the whole shop and managed by its owners.

import {
  PREFERENCE_LISTS,
  SAVED_VIEW_KINDS,
  SAVED_VIEW_LIMIT,
  SAVED_VIEW_LISTS,
  listPrefSchema,
  newSavedViewSchema,
  savedViewChangeSchema,
  savedViewOrderSchema,
  type ListPrefBody,
  type SavedViewDef,
  type SavedViewKind,
} from '@tarvo/caisse-core';
import type { z } from 'zod';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { route, type Route, type RouteContext } from '../http/routes.ts';
import { insertRecord, rewriteRecord, type RecordRow } from '../resources/resource.ts';
import { pathShopOf } from '../http/permissions.ts';

const PREF_FAMILY = 'list_pref';
const VIEW_FAMILY = 'saved_view';

interface StoredPref {
  list_id: string;
  user_id: string;
  pref: ListPrefBody;
}

interface StoredView {
  list_id: string;
  kind: SavedViewKind;
  /** The author; a shared view keeps who shared it. */
  user_id: string;
  name: string;
  position: number;
  def: SavedViewDef;
}

const session = { access: 'session' as const };


function listOf(context: RouteContext, lists: readonly string[]): string {
  const listId = context.params.list!;
  if (!lists.includes(listId)) throw new ApiError(404, 'LIST_NOT_FOUND', listId);
  return listId;
}

function kindOf(context: RouteContext): SavedViewKind {
  const kind = context.params.kind as SavedViewKind;
  if (!SAVED_VIEW_KINDS.includes(kind)) throw new ApiError(404, 'SAVED_VIEW_KIND_NOT_FOUND', context.params.kind);
  return kind;
}

const isOwner = (context: RouteContext) => context.session!.role === 'owner';

function requireOwnerFor(context: RouteContext, kind: SavedViewKind) {
  if (kind === 'shared' && !isOwner(context)) throw new ApiError(403, 'SAVED_VIEW_FORBIDDEN', 'shared views are managed by owners');
}

// --- preferences ---

function findPref(db: Db, establishmentId: string, listId: string, userId: string): RecordRow | undefined {
  return db
    .prepare(
      "SELECT * FROM records WHERE family = ? AND establishment_id = ? AND json_extract(data, '$.list_id') = ? AND json_extract(data, '$.user_id') = ?",
    )
    .get(PREF_FAMILY, establishmentId, listId, userId) as RecordRow | undefined;
}

const prefOf = (row: RecordRow | undefined) => (row ? (JSON.parse(row.data) as StoredPref).pref : null);

// --- views ---

/** The views of a list the session sees: the shop's shared ones, then its own personal ones, each by position. */
function visibleViews(db: Db, establishmentId: string, listId: string, userId: string): RecordRow[] {
  return db
    .prepare(
      `SELECT * FROM records WHERE family = ? AND establishment_id = ? AND json_extract(data, '$.list_id') = ?
         AND (json_extract(data, '$.kind') = 'shared' OR json_extract(data, '$.user_id') = ?)
       ORDER BY json_extract(data, '$.kind') = 'personal', json_extract(data, '$.position'), seq`,
    )
    .all(VIEW_FAMILY, establishmentId, listId, userId) as RecordRow[];
}

const viewData = (row: RecordRow) => JSON.parse(row.data) as StoredView;

function presentView(row: RecordRow) {
  const view = viewData(row);
  return { id: row.id, kind: view.kind, name: view.name, position: view.position, def: view.def, owner_id: view.user_id };
}

const viewsOf = (context: RouteContext, establishmentId: string, listId: string) =>
  visibleViews(context.services.db, establishmentId, listId, context.session!.userId).map(presentView);

/** A view the session sees, by the kind and id of the path; any other id is not found. */
function findView(context: RouteContext, establishmentId: string): RecordRow {
  const row = context.services.db
    .prepare('SELECT * FROM records WHERE family = ? AND id = ? AND establishment_id = ?')
    .get(VIEW_FAMILY, context.params.view, establishmentId) as RecordRow | undefined;
  const view = row && viewData(row);
  if (!row || !view || view.kind !== kindOf(context) || (view.kind === 'personal' && view.user_id !== context.session!.userId)) {
    throw new ApiError(404, 'SAVED_VIEW_NOT_FOUND');
  }
  return row;
}

const sameName = (a: string, b: string) => a.localeCompare(b, 'fr', { sensitivity: 'accent' }) === 0;

/** The views sharing a name space and a limit with a view of this kind: the shop's shared ones, or the user's own. */
const siblingsOf = (rows: RecordRow[], kind: SavedViewKind) => rows.filter((row) => viewData(row).kind === kind);

function requireFreeName(siblings: RecordRow[], name: string, exceptId?: string) {
  if (siblings.some((row) => row.id !== exceptId && sameName(viewData(row).name, name))) throw new ApiError(409, 'SAVED_VIEW_NAME_TAKEN');
}

const siblingViews = (context: RouteContext, establishmentId: string, listId: string, kind: SavedViewKind) =>
  siblingsOf(visibleViews(context.services.db, establishmentId, listId, context.session!.userId), kind);

/** The list and kind of the path, once the session may change views of that kind, with the views it holds. */
function kindToChange(context: RouteContext) {
  const establishmentId = pathShopOf(context);
  const listId = listOf(context, SAVED_VIEW_LISTS);
  const kind = kindOf(context);
  requireOwnerFor(context, kind);
  return { establishmentId, listId, kind, siblings: siblingViews(context, establishmentId, listId, kind) };
}

export const listViewRoutes: readonly Route[] = [
  route({
    ...session,
    method: 'GET',
    path: '/establishments/:establishment/list-prefs/:list',
    handle(context) {
      const establishmentId = pathShopOf(context);
      return { body: { pref: prefOf(findPref(context.services.db, establishmentId, listOf(context, PREFERENCE_LISTS), context.session!.userId)) } };
    },
  }),
  route({
    ...session,
    method: 'PUT',
    path: '/establishments/:establishment/list-prefs/:list',
    body: listPrefSchema,
    handle(context) {
      const establishmentId = pathShopOf(context);
      const listId = listOf(context, PREFERENCE_LISTS);
      const { db } = context.services;
      const userId = context.session!.userId;
      const at = context.services.now().toISOString();
      const data: StoredPref = { list_id: listId, user_id: userId, pref: context.body as ListPrefBody };
      const row = findPref(db, establishmentId, listId, userId);
      if (row) rewriteRecord(db, row, data, at);
      else insertRecord(db, PREF_FAMILY, establishmentId, data, at);
      return { body: { pref: data.pref } };
    },
  }),
  route({
    ...session,
    method: 'GET',
    path: '/establishments/:establishment/saved-views/:list',
    handle(context) {
      const establishmentId = pathShopOf(context);
      return { body: { views: viewsOf(context, establishmentId, listOf(context, SAVED_VIEW_LISTS)) } };
    },
  }),
  route({
    ...session,
    method: 'POST',
    path: '/establishments/:establishment/saved-views/:list/:kind',
    body: newSavedViewSchema,
    handle(context) {
      const { establishmentId, listId, kind, siblings } = kindToChange(context);
      const { name, def } = context.body as z.infer<typeof newSavedViewSchema>;
      if (siblings.length >= SAVED_VIEW_LIMIT) throw new ApiError(409, 'SAVED_VIEW_LIMIT_REACHED', `${SAVED_VIEW_LIMIT} views`);
      requireFreeName(siblings, name);
      const position = Math.max(-1, ...siblings.map((row) => viewData(row).position)) + 1;
      const view: StoredView = { list_id: listId, kind, user_id: context.session!.userId, name, position, def };
      const id = insertRecord(context.services.db, VIEW_FAMILY, establishmentId, view, context.services.now().toISOString());
      return { status: 201, body: { id, kind, name, position, def, owner_id: view.user_id } };
    },
  }),
  route({
    ...session,
    method: 'PATCH',
    path: '/establishments/:establishment/saved-views/:kind/:view',
    body: savedViewChangeSchema,
    handle(context) {
      const establishmentId = pathShopOf(context);
      const row = findView(context, establishmentId);
      const view = viewData(row);
      requireOwnerFor(context, view.kind);
      const change = context.body as z.infer<typeof savedViewChangeSchema>;
      if (change.name !== undefined) {
        requireFreeName(siblingViews(context, establishmentId, view.list_id, view.kind), change.name, row.id);
      }
      const changed: StoredView = { ...view, ...(change.name !== undefined ? { name: change.name } : {}), ...(change.def ? { def: change.def } : {}) };
      rewriteRecord(context.services.db, row, changed, context.services.now().toISOString());
      return { body: presentView({ ...row, data: JSON.stringify(changed) }) };
    },
  }),
  route({
    ...session,
    method: 'DELETE',
    path: '/establishments/:establishment/saved-views/:kind/:view',
    handle(context) {
      const row = findView(context, pathShopOf(context));
      requireOwnerFor(context, viewData(row).kind);
      context.services.db.prepare('DELETE FROM records WHERE seq = ?').run(row.seq);
      return { status: 204 };
    },
  }),
  route({
    ...session,
    method: 'PUT',
    path: '/establishments/:establishment/saved-views/:list/:kind/order',
    body: savedViewOrderSchema,
    handle(context) {
      const { establishmentId, listId, siblings } = kindToChange(context);
      const { ids } = context.body as z.infer<typeof savedViewOrderSchema>;
      // The order must name exactly the views of that kind as they are now: else someone changed them meanwhile.
      const current = new Set(siblings.map((row) => row.id));
      if (ids.length !== current.size || new Set(ids).size !== ids.length || ids.some((id) => !current.has(id))) {
        throw new ApiError(409, 'SAVED_VIEW_ORDER_STALE');
      }
      const at = context.services.now().toISOString();
      const byId = new Map(siblings.map((row) => [row.id, row]));
      ids.forEach((id, position) => {
        const row = byId.get(id)!;
        rewriteRecord(context.services.db, row, { ...viewData(row), position }, at);
      });
      return { body: { views: viewsOf(context, establishmentId, listId) } };
    },
  }),
];

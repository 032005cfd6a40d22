// The home screen's "today" dashboard: one widget list per shop, kept in the record store. Until
// the shop arranges its own, it reads a default list. Each widget says whether this viewer can be
// shown it: a saved view they no longer see, or figures without the statistics right, are not.

import { sameWidget, todayWidgetsBodySchema, type TodayWidgetsBody, type WidgetDef, type WidgetLayout } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { holdsPermission } from '../http/permissions.ts';
import { route, type Route, type RouteContext } from '../http/routes.ts';
import { insertRecord, rewriteRecord, type RecordRow } from '../resources/resource.ts';

const FAMILY = 'today_dashboard';
const VIEW_FAMILY = 'saved_view';

interface StoredWidget {
  def: WidgetDef;
  layout: WidgetLayout;
}

/** What a shop shows before it arranges its own dashboard: today's takings, tickets and basket against the day before. */
const DEFAULT_WIDGETS: readonly StoredWidget[] = (['revenue', 'tickets', 'average_basket'] as const).map((measure) => ({
  def: { kind: 'metric', measure, window: 'today', compare: 'previous' },
  layout: null,
}));

const storedRow = (db: Db, shopId: string) =>
  db.prepare('SELECT * FROM records WHERE family = ? AND establishment_id = ?').get(FAMILY, shopId) as RecordRow | undefined;

interface ViewRecord {
  list_id: string;
  kind: 'shared' | 'personal';
  user_id: string;
  name: string;
}

function viewOf(db: Db, shopId: string, viewId: string): ViewRecord | undefined {
  const row = db.prepare('SELECT data FROM records WHERE family = ? AND establishment_id = ? AND id = ?').get(VIEW_FAMILY, shopId, viewId) as
    | { data: string }
    | undefined;
  return row && (JSON.parse(row.data) as ViewRecord);
}

/** The dashboard as this viewer reads it: each widget with its position, and why it cannot be shown, if it cannot. */
function dashboardFor(context: RouteContext<unknown>, shopId: string) {
  const { db } = context.services;
  const session = context.session!;
  const row = storedRow(db, shopId);
  const stored = row ? (JSON.parse(row.data) as { widgets: StoredWidget[] }).widgets : DEFAULT_WIDGETS;
  const widgets = stored.map((widget, position) => {
    if (widget.def.kind === 'metric') {
      return { ...widget, position, unavailable: holdsPermission(session, 'can_view_stats') ? null : 'PERMISSION_DENIED' };
    }
    const view = viewOf(db, shopId, widget.def.view_id);
    const seen = view !== undefined && (view.kind === 'shared' || view.user_id === session.userId);
    return seen ? { ...widget, position, unavailable: null, view: { name: view.name, list_id: view.list_id } } : { ...widget, position, unavailable: 'SAVED_VIEW_NOT_FOUND' };
  });
  return { widgets, is_default: row === undefined };
}

/**
 * A list sent back: no widget twice, and every saved view one of the shop's, or one the stored
 * list already held (a view deleted since stays until someone takes it off).
 */
function checkedWidgets(db: Db, shopId: string, body: TodayWidgetsBody): StoredWidget[] {
  const row = storedRow(db, shopId);
  const held = row ? (JSON.parse(row.data) as { widgets: StoredWidget[] }).widgets.map((widget) => widget.def) : [];
  return body.widgets.map((widget, index) => {
    if (body.widgets.slice(0, index).some((earlier) => sameWidget(earlier.def, widget.def))) throw new ApiError(400, 'DUPLICATE_WIDGET');
    const { def } = widget;
    if (def.kind === 'saved_view' && viewOf(db, shopId, def.view_id) === undefined && !held.some((known) => sameWidget(known, def))) {
      throw new ApiError(404, 'SAVED_VIEW_NOT_FOUND', def.view_id);
    }
    return { def, layout: widget.layout ?? null };
  });
}

export const todayWidgetRoutes: readonly Route[] = [
  route({
    access: 'session',
    method: 'GET',
    path: '/dashboards/today/widgets',
    handle: (context) => ({ body: dashboardFor(context, context.session!.establishmentId) }),
  }),
  route({
    access: 'session',
    method: 'PUT',
    path: '/dashboards/today/widgets',
    body: todayWidgetsBodySchema,
    handle(context) {
      const { db } = context.services;
      const shopId = context.session!.establishmentId;
      const widgets = checkedWidgets(db, shopId, context.body as TodayWidgetsBody);
      const at = context.services.now().toISOString();
      const row = storedRow(db, shopId);
      if (row) rewriteRecord(db, row, { widgets }, at);
      else insertRecord(db, FAMILY, shopId, { widgets }, at);
      return { body: dashboardFor(context, shopId) };
    },
  }),
];

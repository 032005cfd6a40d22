import type { SavedViewKind } from '@tarvo/caisse-core';
import type { ListPref } from './columns.ts';

/** A list's address query values by key. */
export type ListQuery = Record<string, string>;

export interface ViewDef {
  v: 1;
  query: ListQuery;
  columns: ListPref;
}

export interface SavedView {
  id: string;
  kind: SavedViewKind;
  name: string;
  position: number;
  def: ViewDef;
  /** Who made the view (who shared it, for a shared one). */
  owner_id: string;
}

/** A fixed view of a list, declared by its code; the first one is the default. */
export interface SystemView {
  id: string;
  label: string;
  count?: number;
  query: ListQuery;
}

/** How a list binds its query to views. */
export interface ViewBinding {
  /** The address key of the selected view; `view` unless the list names another. */
  viewKey?: string;
  /** Keys that never belong to a view (besides `page`, `s` and the view key). */
  ignoredKeys?: readonly string[];
  /** Keys remembered apart from the view (the period): compared only when the view carries them. */
  memoryKeys?: readonly string[];
  /** The list's own normalisation of its query values, applied first. */
  normalise?: (query: ListQuery) => ListQuery;
}

const ALWAYS_IGNORED = ['page', 's'];

/** The query a view holds: the list's normalisation, then keys sorted, without empty values and ignored keys. */
export function normaliseViewQuery(query: ListQuery, binding: ViewBinding = {}): ListQuery {
  const ignored = new Set([...ALWAYS_IGNORED, binding.viewKey ?? 'view', ...(binding.ignoredKeys ?? [])]);
  const normalised = binding.normalise ? binding.normalise(query) : query;
  return Object.fromEntries(
    Object.entries(normalised)
      .filter(([key, value]) => value !== '' && !ignored.has(key))
      .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)),
  );
}

/** Shared views first, then personal ones, each by position. */
export const orderedViews = (views: readonly SavedView[]) =>
  [...views].sort((a, b) => (a.kind === b.kind ? a.position - b.position : a.kind === 'shared' ? -1 : 1));

export type ViewSelection =
  | { kind: 'system'; view: SystemView }
  | { kind: 'saved'; view: SavedView }
  /** The address names a view the saved views, still loading, may hold: nothing is applied yet. */
  | { kind: 'pending' };

/**
 * The view the address names. The default system view is never in the address; an id that names
 * nothing falls back to it, once the saved views are known (`saved` undefined while loading).
 */
export function selectView(id: string | null, systemViews: readonly SystemView[], saved: readonly SavedView[] | undefined): ViewSelection {
  const system = systemViews.find((view) => view.id === id);
  if (system) return { kind: 'system', view: system };
  const found = saved?.find((view) => view.id === id);
  if (found) return { kind: 'saved', view: found };
  if (id !== null && saved === undefined) return { kind: 'pending' };
  return { kind: 'system', view: systemViews[0]! };
}

/** The address value of a selected view: the default system view is written as no value. */
export const addressViewId = (id: string, systemViews: readonly SystemView[]) => (id === systemViews[0]?.id ? null : id);

function sameQuery(current: ListQuery, viewQuery: ListQuery, memoryKeys: readonly string[]): boolean {
  const skipped = new Set(memoryKeys.filter((key) => !(key in viewQuery)));
  const keys = new Set([...Object.keys(current), ...Object.keys(viewQuery)].filter((key) => !skipped.has(key)));
  return [...keys].every((key) => current[key] === viewQuery[key]);
}

/** Whether the columns both layouts show differ in order, hidden state or width. */
export function columnsDiffer(current: ListPref, saved: ListPref): boolean {
  const common = (pref: ListPref, other: ListPref) => pref.order.filter((id) => other.order.includes(id));
  const [mine, theirs] = [common(current, saved), common(saved, current)];
  if (mine.join('\u0000') !== theirs.join('\u0000')) return true;
  return mine.some(
    (id) => current.hidden.includes(id) !== saved.hidden.includes(id) || current.widths?.[id] !== saved.widths?.[id],
  );
}

export interface ViewState {
  /** The view shown as selected: a matching system view takes the place of the selected system view. */
  selectedId: string;
  dirty: boolean;
}

/**
 * The selected view and whether the list has moved away from it. A system view selected gives way
 * to the first system view whose query equals the current one, shown clean.
 */
export function viewState(
  selection: Exclude<ViewSelection, { kind: 'pending' }>,
  current: { query: ListQuery; columns: ListPref },
  systemViews: readonly SystemView[],
  binding: ViewBinding = {},
): ViewState {
  const query = normaliseViewQuery(current.query, binding);
  const memoryKeys = binding.memoryKeys ?? [];
  const matches = (viewQuery: ListQuery) => sameQuery(query, normaliseViewQuery(viewQuery, binding), memoryKeys);
  if (selection.kind === 'system') {
    const match = systemViews.find((view) => matches(view.query));
    return match ? { selectedId: match.id, dirty: false } : { selectedId: selection.view.id, dirty: true };
  }
  const { def } = selection.view;
  return { selectedId: selection.view.id, dirty: !matches(def.query) || columnsDiffer(current.columns, def.columns) };
}

/** The definition a save stores for the current state. */
export const currentDef = (current: { query: ListQuery; columns: ListPref }, binding: ViewBinding = {}): ViewDef => ({
  v: 1,
  query: normaliseViewQuery(current.query, binding),
  columns: current.columns,
});

/** Who is acting on views: owners manage shared views and may share. */
export interface ViewActor {
  userId: string;
  isOwner: boolean;
}

export const canManage = (view: SavedView, actor: ViewActor) => actor.isOwner || (view.kind === 'personal' && view.owner_id === actor.userId);

/** Saving the selected view: a shared view saved by a non-owner becomes a new personal view of that name. */
export const saveTarget = (view: SavedView, actor: ViewActor): { action: 'update'; id: string } | { action: 'create'; kind: 'personal'; name: string } =>
  canManage(view, actor) ? { action: 'update', id: view.id } : { action: 'create', kind: 'personal', name: view.name };

/**
 * The ids of a view's kind in their new order after a move to the left (-1) or right (+1), or null
 * when it is already at the edge of its kind: a move never crosses between shared and personal.
 */
export function movedOrder(views: readonly SavedView[], id: string, step: -1 | 1): string[] | null {
  const moving = views.find((view) => view.id === id);
  if (!moving) return null;
  const ids = orderedViews(views.filter((view) => view.kind === moving.kind)).map((view) => view.id);
  const from = ids.indexOf(id);
  const to = from + step;
  if (to < 0 || to >= ids.length) return null;
  [ids[from], ids[to]] = [ids[to]!, ids[from]!];
  return ids;
}

const ERROR_KEYS: Record<string, string> = {
  SAVED_VIEW_NAME_TAKEN: 'saved_views.error_name_taken',
  SAVED_VIEW_LIMIT_REACHED: 'saved_views.error_limit_reached',
  SAVED_VIEW_ORDER_STALE: 'saved_views.error_order_stale',
  SAVED_VIEW_NOT_FOUND: 'saved_views.error_not_found',
};

/** The toast of a failed view operation, from the code the service refused it with. */
export const viewErrorKey = (code: string | undefined) => (code && ERROR_KEYS[code]) || 'saved_views.error_not_saved';

import { describe, expect, test } from 'vitest';
import type { ListPref } from './columns.ts';
import {
  addressViewId,
  movedOrder,
  normaliseViewQuery,
  saveTarget,
  selectView,
  viewErrorKey,
  viewState,
  type SavedView,
  type SystemView,
  type ViewBinding,
} from './views.ts';

const columns: ListPref = { v: 1, order: ['date', 'label', 'amount'], hidden: [] };
const systemViews: SystemView[] = [
  { id: 'today', label: 'Aujourd’hui', query: {} },
  { id: 'this-week', label: 'Cette semaine', query: { period: 'this-week' } },
  { id: 'refunds', label: 'Avoirs', query: { status: 'credit_note' } },
];
const view = (id: string, kind: SavedView['kind'], position: number, query: Record<string, string> = {}, owner = 'u-owner'): SavedView => ({
  id,
  kind,
  name: id.toUpperCase(),
  position,
  def: { v: 1, query, columns },
  owner_id: owner,
});
const binding: ViewBinding = { memoryKeys: ['period', 'from', 'to'], ignoredKeys: ['open'] };

test.for<[string, Record<string, string>, ViewBinding, Record<string, string>]>([
  ['keys sorted, empty values gone', { q: 'vélo', channel: '', by: 'x' }, {}, { by: 'x', q: 'vélo' }],
  ['paging, search text and the view key gone', { page: '3', s: 'abc', view: 'v1', q: 'a' }, {}, { q: 'a' }],
  ['a list’s own view key and ignored keys gone', { tab: 'v1', view: 'kept', open: 'id-1' }, { viewKey: 'tab', ignoredKeys: ['open'] }, { view: 'kept' }],
  ['the list’s normalisation first', { kind: 'b,a' }, { normalise: (query) => ({ ...query, kind: query.kind!.split(',').sort().join(',') }) }, { kind: 'a,b' }],
])('view query: %s', ([, query, options, expected]) => {
  expect(Object.entries(normaliseViewQuery(query, options))).toEqual(Object.entries(expected));
});

describe('selected view', () => {
  const saved = [view('v1', 'personal', 0)];
  test.for<[string, string | null, SavedView[] | undefined, string]>([
    ['no id: the default system view', null, saved, 'system:today'],
    ['a system view', 'refunds', undefined, 'system:refunds'],
    ['a saved view', 'v1', saved, 'saved:v1'],
    ['an unknown id while the views load: nothing yet', 'v9', undefined, 'pending'],
    ['an unknown id once they are loaded (a deleted view): the default', 'v9', saved, 'system:today'],
  ])('%s', ([, id, views, expected]) => {
    const selection = selectView(id, systemViews, views);
    expect(selection.kind === 'pending' ? 'pending' : `${selection.kind}:${selection.view.id}`).toBe(expected);
  });

  test('the default system view is never written to the address', () => {
    expect([addressViewId('today', systemViews), addressViewId('refunds', systemViews)]).toEqual([null, 'refunds']);
  });
});

describe('dirty', () => {
  const state = (selection: ReturnType<typeof selectView>, query: Record<string, string>, current = columns) =>
    viewState(selection as Exclude<typeof selection, { kind: 'pending' }>, { query, columns: current }, systemViews, binding);
  const savedWithout = view('plain', 'personal', 0, { status: 'paid' });
  const savedWithPeriod = view('dated', 'personal', 1, { status: 'paid', period: 'last-month' });
  const saved = [savedWithout, savedWithPeriod];

  test.for<[string, string, Record<string, string>, string, boolean]>([
    ['a period change on a view saved without one stays clean', 'plain', { status: 'paid', period: 'yesterday' }, 'plain', false],
    ['a period change on a view saved with one is a change', 'dated', { status: 'paid', period: 'yesterday' }, 'dated', true],
    ['the saved period itself is clean', 'dated', { status: 'paid', period: 'last-month', page: '2' }, 'dated', false],
    ['another filter is a change', 'plain', { status: 'unpaid' }, 'plain', true],
    ['a system view whose query matches shows, clean', 'today', { status: 'credit_note' }, 'refunds', false],
    // The period is remembered apart: a view that does not carry it matches whatever the period.
    ['a period alone matches the first system view that carries none', 'this-week', { period: 'yesterday' }, 'today', false],
    ['the default system view with the list at rest', 'refunds', {}, 'today', false],
    ['no system view matches: the selected one changed', 'refunds', { status: 'credit_note', q: 'x' }, 'refunds', true],
  ])('%s', ([, selectedId, query, shownId, dirty]) => {
    expect(state(selectView(selectedId, systemViews, saved), query)).toEqual({ selectedId: shownId, dirty });
  });

  test.for<[string, ListPref, boolean]>([
    ['a column the view does not know yet', { v: 1, order: ['date', 'label', 'stock', 'amount'], hidden: ['stock'] }, false],
    ['the order of common columns', { v: 1, order: ['label', 'date', 'amount'], hidden: [] }, true],
    ['a hidden common column', { v: 1, order: ['date', 'label', 'amount'], hidden: ['label'] }, true],
    ['a width', { v: 1, order: ['date', 'label', 'amount'], hidden: [], widths: { label: 300 } }, true],
  ])('columns: %s', ([, current, dirty]) => {
    expect(state(selectView('plain', systemViews, saved), { status: 'paid' }, current).dirty).toBe(dirty);
  });
});

describe('moves', () => {
  const views = [view('p1', 'personal', 0), view('s2', 'shared', 1), view('p2', 'personal', 1), view('s1', 'shared', 0)];
  test.for<[string, string, -1 | 1, string[] | null]>([
    ['the first shared view left', 's1', -1, null],
    ['the last shared view right never crosses into personal', 's2', 1, null],
    ['the first personal view left never crosses into shared', 'p1', -1, null],
    ['the last personal view right', 'p2', 1, null],
    ['a shared view right', 's1', 1, ['s2', 's1']],
    ['a personal view left', 'p2', -1, ['p2', 'p1']],
  ])('%s', ([, id, step, order]) => {
    expect(movedOrder(views, id, step)).toEqual(order);
  });
});

test.for<[string, SavedView, { userId: string; isOwner: boolean }, ReturnType<typeof saveTarget>]>([
  ['an owner saves a shared view in place', view('s1', 'shared', 0), { userId: 'u-other', isOwner: true }, { action: 'update', id: 's1' }],
  ['an author saves a personal view in place', view('p1', 'personal', 0, {}, 'u-op'), { userId: 'u-op', isOwner: false }, { action: 'update', id: 'p1' }],
  ['a non-owner saving a shared view makes a personal one of that name', view('s1', 'shared', 0), { userId: 'u-op', isOwner: false }, { action: 'create', kind: 'personal', name: 'S1' }],
])('save: %s', ([, saved, actor, target]) => {
  expect(saveTarget(saved, actor)).toEqual(target);
});

test.for<[string | undefined, string]>([
  ['SAVED_VIEW_NAME_TAKEN', 'saved_views.error_name_taken'],
  ['SAVED_VIEW_LIMIT_REACHED', 'saved_views.error_limit_reached'],
  ['SAVED_VIEW_ORDER_STALE', 'saved_views.error_order_stale'],
  ['SAVED_VIEW_NOT_FOUND', 'saved_views.error_not_found'],
  ['SAVED_VIEW_FORBIDDEN', 'saved_views.error_not_saved'],
  [undefined, 'saved_views.error_not_saved'],
])('the toast of %s', ([code, key]) => {
  expect(viewErrorKey(code)).toBe(key);
});

import { notifyManager, QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import { useState, type ReactNode } from 'react';
import { beforeEach, describe, expect, test } from 'vitest';
import { testQueryClient } from '../testing/query-client.ts';
import '../i18n';
import { serveStandinForFile } from '../testing/standin-for-file.ts';
import { formatFragment } from '../navigation/routes.ts';
import type { ListPref } from './columns.ts';
import type { SystemView, ViewDef } from './views.ts';

const { useListViews } = await import('./use-list-views.ts');
const { NavigationProvider, useNavigation } = await import('../shell/navigation-state');
const { adopt } = await import('../services/session.service.ts');
const { createSavedView } = await import('./list-view.api.ts');

notifyManager.setScheduler((callback) => callback());

const standin = await serveStandinForFile();
beforeEach(() => {
  sessionStorage.clear();
  standin.db.prepare("DELETE FROM records WHERE family = 'saved_view'").run();
  adopt(standin.token(), 'fr');
  window.location.hash = '';
});

const SYSTEM: SystemView[] = [
  { id: 'all', label: 'Tous', query: {} },
  { id: 'in', label: 'Entrées', query: { direction: 'in' } },
];
const COLUMNS: ListPref = { v: 1, order: ['date', 'article'], hidden: [] };
const binding = { memoryKeys: ['period'] };
const shop = () => JSON.parse(atob(standin.token().split('.')[1]!)).establishmentId as string;

/** A list holding its query and columns in state, as a screen does, bound to its views. */
function renderList(start: { hash?: string; query?: Record<string, string> } = {}) {
  if (start.hash) window.location.hash = start.hash;
  const applied: Record<string, string>[] = [];
  const client = testQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>
      <NavigationProvider access={null}>{children}</NavigationProvider>
    </QueryClientProvider>
  );
  const hook = renderHook(
    () => {
      const [query, setQuery] = useState<Record<string, string>>(start.query ?? {});
      const [columns, setColumns] = useState(COLUMNS);
      const views = useListViews({
        listId: 'stock_movements',
        systemViews: SYSTEM,
        query,
        columns,
        applyQuery: (next) => (applied.push(next), setQuery(next)),
        applyColumns: setColumns,
        binding,
      });
      return { views, query, columns, setQuery, setColumns, address: useNavigation().query };
    },
    { wrapper },
  );
  return { hook, applied };
}

const def = (query: Record<string, string>, columns: ListPref = COLUMNS): ViewDef => ({ v: 1, query, columns });

describe('the views of a list', () => {
  test('an address naming a deleted view waits for the views, then shows the default one and forgets the id', async () => {
    const { hook, applied } = renderList({ hash: formatFragment({ screen: 'sorties' }, { view: 'gone' }), query: { direction: 'out' } });
    expect(hook.result.current.views.selectedId).toBe('gone');
    expect(applied).toEqual([]);
    await waitFor(() => expect(hook.result.current.views.selectedId).toBe('all'));
    expect(hook.result.current.address.view).toBeUndefined();
    expect(applied).toEqual([{}]);
  });

  test('an address naming a saved view applies its query and columns once the views are known; the period stays when the view has none', async () => {
    const saved = await createSavedView(shop(), 'stock_movements', 'personal', { name: 'Casse', def: def({ reason: 'damage' }, { v: 1, order: ['article', 'date'], hidden: [] }) });
    const { hook } = renderList({ hash: formatFragment({ screen: 'sorties' }, { view: saved.id }), query: { period: 'this-week' } });
    await waitFor(() => expect(hook.result.current.query).toEqual({ period: 'this-week', reason: 'damage' }));
    expect(hook.result.current.views.selectedId).toBe(saved.id);
    expect(hook.result.current.columns.order).toEqual(['article', 'date']);
    expect(hook.result.current.views.dirty).toBe(false);
  });

  test('a system view whose query the filters match shows selected and clean; other filters show the selected one changed', async () => {
    const { hook } = renderList();
    act(() => hook.result.current.setQuery({ direction: 'in', period: 'today' }));
    expect([hook.result.current.views.selectedId, hook.result.current.views.dirty]).toEqual(['in', false]);
    act(() => hook.result.current.setQuery({ direction: 'out' }));
    expect([hook.result.current.views.selectedId, hook.result.current.views.dirty]).toEqual(['all', true]);
  });

  test.each([
    ['a view without a period stays clean when only the period changes', {}, false],
    ['a view saved with a period shows changed when the period changes', { period: 'today' }, true],
  ])('%s', async (_name, period, dirtyAfter) => {
    const { hook } = renderList({ query: { direction: 'out', ...period } });
    await waitFor(() => expect(hook.result.current.views.canSave).toBe(true));
    await act(async () => expect(await hook.result.current.views.saveAs('Sorties', 'personal')).toBe(true));
    const made = hook.result.current.views.savedViews[0]!;
    expect([hook.result.current.address.view, hook.result.current.views.selectedId, hook.result.current.views.dirty]).toEqual([made.id, made.id, false]);
    act(() => hook.result.current.setQuery({ direction: 'out', period: 'last-month' }));
    expect(hook.result.current.views.dirty).toBe(dirtyAfter);
  });

  test('changed filters and columns are saved into the view, or put back by revert', async () => {
    const { hook } = renderList({ query: { direction: 'out' } });
    await waitFor(() => expect(hook.result.current.views.canSave).toBe(true));
    await act(async () => void (await hook.result.current.views.saveAs('Sorties', 'personal')));
    act(() => hook.result.current.setColumns({ v: 1, order: ['date', 'article'], hidden: ['article'] }));
    expect(hook.result.current.views.dirty).toBe(true);
    act(() => hook.result.current.views.revert());
    expect([hook.result.current.columns.hidden, hook.result.current.views.dirty]).toEqual([[], false]);

    act(() => hook.result.current.setQuery({ direction: 'out', reason: 'damage' }));
    await act(() => hook.result.current.views.save());
    await waitFor(() => expect(hook.result.current.views.dirty).toBe(false));
    expect(hook.result.current.views.savedViews[0]!.def.query).toEqual({ direction: 'out', reason: 'damage' });
  });

  test('deleting the selected view selects the default one and applies it', async () => {
    const { hook } = renderList({ query: { direction: 'out' } });
    await waitFor(() => expect(hook.result.current.views.canSave).toBe(true));
    await act(async () => void (await hook.result.current.views.saveAs('Sorties', 'personal')));
    await act(() => hook.result.current.views.remove(hook.result.current.views.selectedSaved!));
    expect([hook.result.current.views.selectedId, hook.result.current.address.view, hook.result.current.query]).toEqual(['all', undefined, {}]);
  });

  test('sharing a pinned personal view points its widget at the shared copy', async () => {
    const { fetchTodayWidgets, putTodayWidgets } = await import('../dashboard/today-widgets.api.ts');
    const { hook } = renderList({ query: { direction: 'out' } });
    await waitFor(() => expect(hook.result.current.views.canSave).toBe(true));
    await act(async () => void (await hook.result.current.views.saveAs('Sorties', 'personal')));
    const personal = hook.result.current.views.selectedSaved!;
    await putTodayWidgets([{ def: { kind: 'saved_view', view_id: personal.id }, layout: { x: 3 } }]);
    await act(() => hook.result.current.views.share(personal));
    const copy = hook.result.current.views.selectedSaved!;
    expect(copy.kind).toBe('shared');
    expect((await fetchTodayWidgets()).widgets.map(({ def, layout }) => ({ def, layout }))).toEqual([{ def: { kind: 'saved_view', view_id: copy.id }, layout: { x: 3 } }]);
  });
});

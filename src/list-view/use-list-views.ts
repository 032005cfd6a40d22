import type { PreferenceList, SavedViewKind } from '@tarvo/caisse-core';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTodayPins } from '../dashboard/use-today-pins.ts';
import { useFullViewer } from '../permissions/use-permissions.ts';
import { useNavigation } from '../shell/navigation-state';
import type { ListPref } from './columns.ts';
import { useSavedViews } from './use-saved-views.ts';
import {
  addressViewId,
  canManage,
  currentDef,
  saveTarget,
  selectView,
  viewState,
  type ListQuery,
  type SavedView,
  type SystemView,
  type ViewActor,
  type ViewBinding,
  type ViewDef,
} from './views.ts';

export interface ListViewsOptions {
  listId: PreferenceList;
  systemViews: readonly SystemView[];
  /** The list's current query values, as its address would hold them. */
  query: ListQuery;
  /** The list's current column layout. */
  columns: ListPref;
  /** Sets the list's filters from a view's query; keys it lacks go back to the list's defaults. */
  applyQuery(query: ListQuery): void;
  applyColumns(columns: ListPref): void;
  binding?: ViewBinding;
  /** False for a list shown inside a panel: the selected view lives in its own state, not the address. */
  inAddress?: boolean;
}

export interface ListViews {
  systemViews: readonly SystemView[];
  savedViews: readonly SavedView[];
  /** The view shown as selected (a system view matching the filters takes the selected one's place). */
  selectedId: string;
  /** The saved view selected, when one is. */
  selectedSaved: SavedView | null;
  dirty: boolean;
  /** False in training: only the system views exist, nothing is saved. */
  canSave: boolean;
  isOwner: boolean;
  canManage(view: SavedView): boolean;
  select(id: string): void;
  save(): Promise<void>;
  saveAs(name: string, kind: SavedViewKind): Promise<boolean>;
  revert(): void;
  rename(view: SavedView, name: string): Promise<boolean>;
  remove(view: SavedView): Promise<void>;
  move(view: SavedView, step: -1 | 1): Promise<void>;
  share(view: SavedView): Promise<void>;
  /** Pins the view on the home screen's dashboard. */
  pin(view: SavedView): Promise<void>;
}

/** The view row of a list: which view is selected, whether the list moved away from it, and every view operation. */
export function useListViews(options: ListViewsOptions): ListViews {
  const { listId, systemViews, binding = {}, inAddress = true } = options;
  const viewKey = binding.viewKey ?? 'view';
  const navigation = useNavigation();
  const [ownId, setOwnId] = useState<string | null>(null);
  const askedId = inAddress ? (navigation.query[viewKey] ?? null) : ownId;
  const saved = useSavedViews(listId);
  const pins = useTodayPins();
  const viewer = useFullViewer();
  const actor: ViewActor = useMemo(() => ({ userId: viewer?.id ?? '', isOwner: viewer?.role === 'owner' }), [viewer]);
  const selection = selectView(askedId, systemViews, saved.loaded);

  // The latest of what the list holds, for the operations and the effect below.
  const latest = useRef(options);
  latest.current = options;

  const writeId = useCallback(
    (id: string) => {
      const value = addressViewId(id, systemViews);
      if (inAddress) navigation.setQuery({ [viewKey]: value });
      else setOwnId(value);
    },
    [inAddress, navigation, systemViews, viewKey],
  );

  /** Applies a definition; a remembered key (the period) the view does not carry stays as the list has it. */
  const apply = useCallback(
    (def: { query: ListQuery; columns?: ListPref }) => {
      const { query, applyQuery, applyColumns } = latest.current;
      const kept = Object.fromEntries((binding.memoryKeys ?? []).flatMap((key) => (key in def.query || !(key in query) ? [] : [[key, query[key]!]])));
      applyQuery({ ...kept, ...def.query });
      if (def.columns) applyColumns(def.columns);
    },
    [binding.memoryKeys],
  );

  // What was last applied: the list starts on its own state, which is the default view's when the address names none.
  const applied = useRef<string | null>(askedId === null ? (systemViews[0]?.id ?? null) : null);
  useEffect(() => {
    if (selection.kind === 'pending') return;
    // An address naming a view that no longer exists shows the default one, and says so.
    if (askedId !== null && selection.view.id !== askedId) writeId(selection.view.id);
    if (applied.current === selection.view.id) return;
    applied.current = selection.view.id;
    apply(selection.kind === 'saved' ? selection.view.def : selection.view);
  });

  const state =
    selection.kind === 'pending'
      ? { selectedId: askedId ?? systemViews[0]!.id, dirty: false }
      : viewState(selection, { query: options.query, columns: options.columns }, systemViews, binding);
  const selectedSaved = selection.kind === 'saved' ? selection.view : null;

  const select = (id: string) => {
    const chosen = selectView(id, systemViews, saved.views);
    if (chosen.kind === 'pending') return;
    applied.current = chosen.view.id;
    apply(chosen.kind === 'saved' ? chosen.view.def : chosen.view);
    writeId(chosen.view.id);
  };
  /** Shows a view just made as selected: the list already holds its definition. */
  const adopt = (view: SavedView) => {
    applied.current = view.id;
    writeId(view.id);
  };
  const def = (): ViewDef => currentDef({ query: latest.current.query, columns: latest.current.columns }, binding);

  return {
    systemViews,
    savedViews: saved.views,
    selectedId: state.selectedId,
    selectedSaved,
    dirty: state.dirty,
    canSave: saved.canSave,
    isOwner: actor.isOwner,
    canManage: (view) => canManage(view, actor),
    select,
    async save() {
      if (!selectedSaved) return;
      const target = saveTarget(selectedSaved, actor);
      if (target.action === 'update') await saved.change(selectedSaved, { def: def() });
      else {
        const made = await saved.create(target.kind, target.name, def());
        if (made) adopt(made);
      }
    },
    async saveAs(name, kind) {
      const made = await saved.create(kind === 'shared' && actor.isOwner ? 'shared' : 'personal', name, def());
      if (made) adopt(made);
      return made !== null;
    },
    revert() {
      if (selection.kind !== 'pending') apply(selection.kind === 'saved' ? selection.view.def : selection.view);
    },
    rename: async (view, name) => (await saved.change(view, { name })) !== null,
    async remove(view) {
      const wasSelected = view.id === selectedSaved?.id;
      if ((await saved.remove(view)) && wasSelected) select(systemViews[0]!.id);
    },
    move: (view, step) => saved.move(view, step),
    async share(view) {
      const wasSelected = view.id === selectedSaved?.id;
      const copy = await saved.share(view);
      if (!copy) return;
      if (wasSelected) adopt(copy);
      // The personal view is gone: a widget pinned from it shows the shared copy.
      await pins.replace(view.id, copy.id);
    },
    pin: (view) => pins.pin(view.id),
  };
}

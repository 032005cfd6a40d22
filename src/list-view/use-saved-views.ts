import type { PreferenceList, SavedViewKind } from '@tarvo/caisse-core';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { pushToast } from '../components';
import { codePrefix } from '../services/api.ts';
import { queryKey } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';
import { storedTraining } from '../services/stored-identity.ts';
import { claimsOf } from '../services/token-claims.ts';
import { changeSavedView, createSavedView, deleteSavedView, fetchSavedViews, orderSavedViews } from './list-view.api.ts';
import { movedOrder, orderedViews, viewErrorKey, type SavedView, type ViewDef } from './views.ts';

export interface SavedViews {
  /** Shared first, then personal, each by position; none in training or when they cannot be read. */
  views: readonly SavedView[];
  /** Undefined while the views are still loading: an address naming one of them waits. */
  loaded: readonly SavedView[] | undefined;
  /** False in training: only the system views exist there. */
  canSave: boolean;
  create(kind: SavedViewKind, name: string, def: ViewDef): Promise<SavedView | null>;
  change(view: SavedView, change: { name?: string; def?: ViewDef }): Promise<SavedView | null>;
  remove(view: SavedView): Promise<boolean>;
  move(view: SavedView, step: -1 | 1): Promise<void>;
  /** A shared copy of a personal view, which then goes; answers the copy. */
  share(view: SavedView): Promise<SavedView | null>;
}

/** The saved views of a list and their operations; a refused operation shows its toast. */
export function useSavedViews(listId: PreferenceList): SavedViews {
  const { t } = useTranslation();
  const { token } = useSession();
  const shop = claimsOf(token).establishmentId ?? null;
  const client = useQueryClient();
  // Entering or leaving training reloads the page: read once.
  const [inTraining] = useState(() => storedTraining() !== null);
  const key = useMemo(() => queryKey('savedViews', token, shop, listId), [token, shop, listId]);
  const query = useQuery({
    queryKey: key,
    enabled: !inTraining && token !== null && shop !== null,
    queryFn: () => fetchSavedViews(shop!, listId).then(orderedViews),
  });

  return useMemo(() => {
    const reload = () => client.invalidateQueries({ queryKey: key, exact: true });
    /** Runs an operation, then reads the views again; a refusal shows its toast (and reloads when asked). */
    async function run<T>(operation: (shop: string) => Promise<T>, reloadOnFailure: boolean): Promise<T | null> {
      if (inTraining || shop === null) return null;
      try {
        const result = await operation(shop);
        await reload();
        return result;
      } catch (error) {
        pushToast({ message: t(viewErrorKey(codePrefix(error instanceof Error ? error.message : null))), tone: 'error' });
        if (reloadOnFailure) void reload();
        return null;
      }
    }
    const known = inTraining ? [] : query.isError ? [] : query.data;
    return {
      views: known ?? [],
      loaded: known,
      canSave: !inTraining,
      create: (kind, name, def) => run((id) => createSavedView(id, listId, kind, { name, def }), false),
      change: (view, change) => run((id) => changeSavedView(id, view, change), true),
      remove: async (view) => (await run((id) => deleteSavedView(id, view).then(() => true), true)) ?? false,
      async move(view, step) {
        const ids = movedOrder(query.data ?? [], view.id, step);
        if (ids) await run((id) => orderSavedViews(id, listId, view.kind, ids), true);
      },
      share: (view) =>
        run(async (id) => {
          const copy = await createSavedView(id, listId, 'shared', { name: view.name, def: view.def });
          await deleteSavedView(id, view);
          return copy;
        }, true),
    };
  }, [client, inTraining, key, listId, query.data, query.isError, shop, t]);
}

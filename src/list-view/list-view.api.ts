import type { PreferenceList, SavedViewKind } from '@tarvo/caisse-core';
import { pathPart } from '../catalogue/products.api.ts';
import { callService } from '../services/remote-call.ts';
import { readListPref, type ListPref } from './columns.ts';
import type { SavedView, ViewDef } from './views.ts';

const shopPath = (establishmentId: string) => `/establishments/${pathPart(establishmentId)}`;

/** The user's column preferences of a list; a stored record of an unknown shape reads as none. */
export async function fetchListPref(establishmentId: string, listId: PreferenceList): Promise<ListPref | null> {
  const { pref } = await callService<{ pref: unknown }>(`${shopPath(establishmentId)}/list-prefs/${listId}`);
  return readListPref(pref);
}

export async function storeListPref(establishmentId: string, listId: PreferenceList, pref: ListPref): Promise<ListPref | null> {
  const answer = await callService<{ pref: unknown }>(`${shopPath(establishmentId)}/list-prefs/${listId}`, { method: 'PUT', body: pref });
  return readListPref(answer.pref);
}

export const fetchSavedViews = (establishmentId: string, listId: PreferenceList) =>
  callService<{ views: SavedView[] }>(`${shopPath(establishmentId)}/saved-views/${listId}`).then((answer) => answer.views);

export const createSavedView = (establishmentId: string, listId: PreferenceList, kind: SavedViewKind, view: { name: string; def: ViewDef }) =>
  callService<SavedView>(`${shopPath(establishmentId)}/saved-views/${listId}/${kind}`, { method: 'POST', body: view });

export const changeSavedView = (establishmentId: string, view: Pick<SavedView, 'id' | 'kind'>, change: { name?: string; def?: ViewDef }) =>
  callService<SavedView>(`${shopPath(establishmentId)}/saved-views/${view.kind}/${pathPart(view.id)}`, { method: 'PATCH', body: change });

export const deleteSavedView = (establishmentId: string, view: Pick<SavedView, 'id' | 'kind'>) =>
  callService<void>(`${shopPath(establishmentId)}/saved-views/${view.kind}/${pathPart(view.id)}`, { method: 'DELETE' });

export const orderSavedViews = (establishmentId: string, listId: PreferenceList, kind: SavedViewKind, ids: readonly string[]) =>
  callService<{ views: SavedView[] }>(`${shopPath(establishmentId)}/saved-views/${listId}/${kind}/order`, { method: 'PUT', body: { ids } }).then(
    (answer) => answer.views,
  );

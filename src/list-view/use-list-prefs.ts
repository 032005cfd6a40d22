import type { PreferenceList } from '@tarvo/caisse-core';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useMemo, useRef } from 'react';
import { queryKey } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';
import { claimsOf } from '../services/token-claims.ts';
import { columnLayout, prefOf, type Field, type ListPref } from './columns.ts';
import { fetchListPref, storeListPref } from './list-view.api.ts';

/** How long after the last resize step the widths are stored. */
export const RESIZE_STORE_DELAY_MS = 400;

export interface ListPrefs {
  /** Null until known, and when they cannot be read: the list then shows its default layout. */
  prefs: ListPref | null;
  /** Shows the layout at once and stores it; a refused write puts the previous one back. */
  setPrefs(pref: ListPref): void;
  /** A resize step: shown at once, stored once the steps stop for a moment (or at once with `now`). */
  resizePrefs(pref: ListPref, now?: boolean): void;
}

export function useListPrefs(listId: PreferenceList): ListPrefs {
  const { token } = useSession();
  const shop = claimsOf(token).establishmentId ?? null;
  const client = useQueryClient();
  const key = useMemo(() => queryKey('listPref', token, shop, listId), [token, shop, listId]);
  // The layout the service last read or stored: what a refused write returns to (undefined: not seen yet).
  const confirmed = useRef<ListPref | null | undefined>(undefined);
  // The layout last put on screen; an answer about an older one changes nothing.
  const shown = useRef<ListPref | null>(null);
  const query = useQuery({
    queryKey: key,
    enabled: token !== null && shop !== null,
    queryFn: () => fetchListPref(shop!, listId).then((pref) => (confirmed.current = pref)),
    staleTime: Infinity,
  });

  const store = useCallback(
    (pref: ListPref) => {
      if (shop === null) return;
      storeListPref(shop, listId, pref).then(
        (answer) => {
          confirmed.current = answer;
          if (shown.current === pref) client.setQueryData(key, answer);
        },
        () => {
          if (shown.current === pref) client.setQueryData(key, confirmed.current ?? null);
        },
      );
    },
    [client, key, listId, shop],
  );

  const show = useCallback(
    (pref: ListPref) => {
      // A read still on its way would overwrite the layout just shown.
      void client.cancelQueries({ queryKey: key, exact: true }, { revert: false });
      // Read here too when another screen of the list fetched the layout this one shows.
      if (confirmed.current === undefined) confirmed.current = client.getQueryData<ListPref | null>(key) ?? null;
      shown.current = pref;
      client.setQueryData(key, pref);
    },
    [client, key],
  );

  const pending = useRef<ReturnType<typeof setTimeout> | null>(null);
  const cancelPending = () => {
    if (pending.current !== null) clearTimeout(pending.current);
    pending.current = null;
  };
  useEffect(() => cancelPending, []);

  const setPrefs = useCallback(
    (pref: ListPref) => {
      cancelPending();
      show(pref);
      store(pref);
    },
    [show, store],
  );

  const resizePrefs = useCallback(
    (pref: ListPref, now = false) => {
      cancelPending();
      show(pref);
      if (now) store(pref);
      else pending.current = setTimeout(() => ((pending.current = null), store(pref)), RESIZE_STORE_DELAY_MS);
    },
    [show, store],
  );

  return { prefs: query.data ?? null, setPrefs, resizePrefs };
}

/** A table's part of the stored layout: the layout it shows, and where its column menu and resizes send a change. */
export const tablePrefs = ({ prefs, setPrefs, resizePrefs }: ListPrefs) => ({ prefs, onPrefsChange: setPrefs, onResize: resizePrefs });

/** Saved views' part: the columns on screen, saved with a view, and where a chosen view's columns go. */
export const viewColumns = <Row>(fields: readonly Field<Row>[], { prefs, setPrefs }: ListPrefs) => ({ columns: prefOf(columnLayout(fields, prefs)), applyColumns: setPrefs });

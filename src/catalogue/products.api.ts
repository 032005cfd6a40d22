import { useQuery, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useCallback } from 'react';
import type { ProductRecord } from '@tarvo/caisse-core';
import { changeStream, type ChangeStreamWatch } from '../services/change-stream-watch.ts';
import { changeKinds, kindsCover } from '../services/invalidation.ts';
import { callService } from '../services/remote-call.ts';
import { queryKey } from '../services/query-keys.ts';
import { useRecordQuery } from '../services/record-query.ts';
import { useSession } from '../services/session.service.ts';

/** An id or code inside a URL path: always encoded, so `/`, `?` or `#` cannot change the call. */
export const pathPart = (value: string) => encodeURIComponent(value);

export const fetchCatalogue = () => callService<ProductRecord[]>('/products');
const productPath = (id: string) => `/products/${pathPart(id)}`;
export const fetchProduct = (id: string) => callService<ProductRecord>(productPath(id));

// When the catalogue the cache holds for each token was asked for; a read the cache drops (cancelled) stamps nothing.
const catalogueAskedAt = new Map<string, number>();

/** The whole catalogue of the shop, as the till's cache holds it. */
export function useCatalogue() {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('products', token),
    enabled: token !== null,
    queryFn: async ({ signal }) => {
      const askedAt = Date.now();
      const catalogue = await fetchCatalogue();
      if (!signal.aborted) catalogueAskedAt.set(token!, askedAt);
      return catalogue;
    },
  });
}

/**
 * The catalogue in the cache, when nothing can have changed it since it was asked for: read in
 * full, not marked stale nor being read again, and no change of a kind that refreshes it has come
 * on the change stream, open all along. Null otherwise.
 */
export function unchangedCatalogue(client: QueryClient, token: string, stream: ChangeStreamWatch = changeStream): readonly ProductRecord[] | null {
  const key = queryKey('products', token);
  const state = client.getQueryState<ProductRecord[]>(key);
  const askedAt = catalogueAskedAt.get(token);
  if (!state?.data || state.status !== 'success' || state.isInvalidated || state.fetchStatus !== 'idle' || askedAt === undefined) return null;
  const refreshing = changeKinds.filter((kind) => kindsCover([kind], token, key));
  return stream.unchangedSince(askedAt, refreshing) ? state.data : null;
}

/** Reads `unchangedCatalogue` for the session's token at the time of the call. */
export function useUnchangedCatalogue(): () => readonly ProductRecord[] | null {
  const client = useQueryClient();
  const { token } = useSession();
  return useCallback(() => (token ? unchangedCatalogue(client, token) : null), [client, token]);
}

export const useProduct = (id: string | null) => useRecordQuery<ProductRecord>('productDetail', id, productPath);

import { useQuery, useQueryClient } from '@tanstack/react-query';
import type { PriceRulebook } from '@tarvo/caisse-core';
import { useCallback, useEffect, useMemo } from 'react';
import { queryKey } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';
import { claimsOf } from '../services/token-claims.ts';
import { fetchActiveRulebook, nextRefreshDelay, RULEBOOK_REFRESH_EVERY_MS } from './rulebook.ts';

/**
 * The shop's active rulebook for the catalogue and the till, or null until it is read. Read at
 * start, again on its schedule and whenever the window becomes visible; every holder of the hook
 * schedules from the same answer, so their refreshes fall together and make one request.
 */
export function useActiveRulebook(): PriceRulebook | null {
  const { token } = useSession();
  const shop = claimsOf(token).establishmentId ?? null;
  const client = useQueryClient();
  const key = useMemo(() => queryKey('activePriceRules', token, shop), [token, shop]);
  const enabled = token !== null && shop !== null;
  const query = useQuery({
    queryKey: key,
    enabled,
    queryFn: () => fetchActiveRulebook(shop!),
    staleTime: RULEBOOK_REFRESH_EVERY_MS,
    refetchOnWindowFocus: false,
  });
  const refresh = useCallback(() => void client.refetchQueries({ queryKey: key, exact: true }, { cancelRefetch: false }), [client, key]);

  const settledAt = Math.max(query.dataUpdatedAt, query.errorUpdatedAt);
  useEffect(() => {
    if (!enabled || settledAt === 0) return;
    const timer = setTimeout(refresh, nextRefreshDelay(query.data ?? null, settledAt, Date.now()));
    return () => clearTimeout(timer);
  }, [enabled, settledAt, query.data, refresh]);

  useEffect(() => {
    if (!enabled) return;
    const onVisibility = () => {
      if (document.visibilityState === 'visible') refresh();
    };
    document.addEventListener('visibilitychange', onVisibility);
    return () => document.removeEventListener('visibilitychange', onVisibility);
  }, [enabled, refresh]);

  return query.data?.rulebook ?? null;
}

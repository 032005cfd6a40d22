import { keepPreviousData, useQuery } from '@tanstack/react-query';
import type { MatchMode, ProductRecord } from '@tarvo/caisse-core';
import { callService } from '../services/remote-call.ts';
import { queryKey } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';

export interface CatalogueSearchReply {
  rows: ProductRecord[];
  total: number;
  category_codes: string[];
  needs_completion_count: number;
  match_mode: MatchMode;
}

/** One page of the service's catalogue search; the previous page stays shown while the next loads. */
export function useCatalogueSearch(query: Record<string, string>) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('productSearch', token, query),
    enabled: token !== null,
    queryFn: () => callService<CatalogueSearchReply>(`/products/search?${new URLSearchParams(query)}`),
    placeholderData: keepPreviousData,
  });
}

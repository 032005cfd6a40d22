import type { TradeInRegisterEntry, TradeInRegisterSort } from '@tarvo/caisse-core';
import { useInfiniteQuery, useQuery } from '@tanstack/react-query';
import { queryKey } from '../services/query-keys.ts';
import { callService } from '../services/remote-call.ts';
import { useSession } from '../services/session.service.ts';

export interface RegisterFilter {
  fromDay: string;
  toDay: string;
  unsigned: boolean;
  q: string;
  sort: TradeInRegisterSort;
  dir: 'asc' | 'desc';
}

const periodOf = (filter: Pick<RegisterFilter, 'fromDay' | 'toDay'>) => ({ from_day: filter.fromDay, to_day: filter.toDay });

export function registerSearch(filter: RegisterFilter, cursor: number | null): URLSearchParams {
  return new URLSearchParams({
    ...periodOf(filter),
    ...(filter.unsigned ? { unsigned: 'true' } : {}),
    ...(filter.q.trim() ? { q: filter.q.trim().slice(0, 120) } : {}),
    sort: filter.sort,
    dir: filter.dir,
    ...(cursor === null ? {} : { cursor: String(cursor) }),
    limit: '50',
  });
}

/** The register's entries, page after page through the service's cursor. */
export function useTradeInRegister(filter: RegisterFilter) {
  const { token } = useSession();
  return useInfiniteQuery({
    queryKey: queryKey('tradeInRegister', token, filter),
    enabled: token !== null,
    initialPageParam: null as number | null,
    queryFn: ({ pageParam }) => callService<{ entries: TradeInRegisterEntry[]; next_cursor: number | null }>(`/trade-ins/register?${registerSearch(filter, pageParam)}`),
    getNextPageParam: (page) => page.next_cursor,
    placeholderData: (previous) => previous,
  });
}

/** The period's register as a file: the service names its address, the till fetches it from there. */
export const registerExport = (filter: Pick<RegisterFilter, 'fromDay' | 'toDay'>, format: 'csv' | 'pdf') =>
  callService<{ url: string; file_name: string }>(`/trade-ins/register/export?${new URLSearchParams({ ...periodOf(filter), format })}`);

/** One entry as the service reads it now. */
export function useRegisterEntry(id: string) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('tradeInRegisterLine', token, id),
    enabled: token !== null,
    queryFn: () => callService<TradeInRegisterEntry>(`/trade-ins/register/${encodeURIComponent(id)}`),
  });
}

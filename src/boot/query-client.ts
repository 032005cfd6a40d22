import { QueryClient } from '@tanstack/react-query';

/** Server state is stale at once, refetched on focus and reconnection, retried once. */
export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: { staleTime: 0, refetchOnWindowFocus: true, refetchOnReconnect: true, retry: 1 },
      mutations: { retry: false },
    },
  });
}

import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { createElement, type ReactNode } from 'react';

/** A query cache for one rendering: a refused request shows at once instead of being tried again. */
export const testQueryClient = () => new QueryClient({ defaultOptions: { queries: { retry: false } } });

/** The wrapper a hook under test renders in: the query cache `client`. */
export const queryWrapper =
  (client: QueryClient = testQueryClient()) =>
  ({ children }: { children: ReactNode }) =>
    createElement(QueryClientProvider, { client }, children);

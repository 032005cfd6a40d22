import { QueryClient } from '@tanstack/react-query';

/** A query cache for one rendering: a refused request shows at once instead of being tried again. */
export const testQueryClient = () => new QueryClient({ defaultOptions: { queries: { retry: false } } });

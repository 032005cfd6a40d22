import { useEffect } from 'react';
import { useNavigation } from '../shell/navigation-state';
import type { ListQuery } from './views.ts';

/**
 * Every change of a list's controls is written to the address, which a copied link or a saved
 * view reads back: each of `keys` takes the query's value, and leaves the address when it has none.
 */
export function useQueryInAddress(keys: readonly string[], query: ListQuery) {
  const { setQuery } = useNavigation();
  useEffect(() => {
    setQuery(Object.fromEntries(keys.map((key) => [key, query[key] ?? null])));
  }, [JSON.stringify(query)]);
}

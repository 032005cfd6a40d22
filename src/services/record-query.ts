import { useQuery } from '@tanstack/react-query';
import { queryKey, type KeyName } from './query-keys.ts';
import { callService } from './remote-call.ts';
import { useSession } from './session.service.ts';

/**
 * What the service holds for one record, read by its id once signed in; nothing is asked while
 * there is no id. `extra` follows the id in the cache key.
 */
export function useRecordQuery<T>(name: KeyName, id: string | null, path: (id: string) => string, ...extra: unknown[]) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey(name, token, id, ...extra),
    enabled: token !== null && id !== null,
    queryFn: () => callService<T>(path(id!)),
  });
}

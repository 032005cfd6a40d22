import { useEffect } from 'react';
import { ServiceAnswerError } from '../services/remote-call.ts';

/**
 * Tells whoever shows a record (a panel naming it in its trail) that it loaded, or that the
 * service no longer finds it.
 */
export function useReport<T>(query: { data: T | undefined; error: unknown }, onLoaded?: (record: T) => void, onMissing?: () => void): void {
  const { data, error } = query;
  useEffect(() => {
    if (data !== undefined) onLoaded?.(data);
    // Once per record read: the callbacks are the caller's and may change every render.
  }, [data]);
  const missing = error instanceof ServiceAnswerError && error.status === 404;
  useEffect(() => {
    if (missing) onMissing?.();
  }, [missing]);
}

/** Sealing the next closure of a scope: one close at a time, its state, the journal refreshed after. */
import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useRef, useState } from 'react';
import type { ClosurePreview, ClosureScope } from './closure-types.ts';
import { closeClosure } from './closures.api.ts';

export type CloseState = 'idle' | 'loading' | 'done' | 'error';

/** Why the close is not offered now, or null when it is. */
export function closeBlock(input: { state: CloseState; loading: boolean; failed: boolean; preview: ClosurePreview | undefined }): 'busy' | 'nothing' | 'unavailable' | null {
  if (input.state === 'loading' || input.loading) return 'busy';
  if (input.failed || !input.preview) return 'unavailable';
  return input.preview.entries_covered === 0 ? 'nothing' : null;
}

export function useCloseAction(scope: ClosureScope) {
  const client = useQueryClient();
  const [state, setState] = useState<CloseState>('idle');
  const running = useRef(false);
  // Another scope's close has nothing to say about this one.
  useEffect(() => setState('idle'), [scope]);

  const close = useCallback(async () => {
    if (running.current) return;
    running.current = true;
    setState('loading');
    try {
      await closeClosure(scope);
      setState('done');
      await client.invalidateQueries({ queryKey: ['journal'] });
    } catch {
      setState('error');
    } finally {
      running.current = false;
    }
  }, [client, scope]);

  return { state, close };
}

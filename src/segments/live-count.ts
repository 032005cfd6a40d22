// The editor's live count: the draft is previewed once it stops changing, retried a little on a
// passing failure, never when the service says a condition cannot be evaluated.

import { useEffect, useRef, useState } from 'react';
import type { SegmentPreview, UnavailableCondition } from '@tarvo/caisse-core';
import { SegmentUnavailableError } from './segments.api.ts';

export const LIVE_COUNT_DELAY_MS = 400;
export const LIVE_COUNT_RETRIES = 2;
/** The wait before the n-th retry grows with n. */
export const LIVE_COUNT_RETRY_DELAY_MS = 1000;

export interface LiveCount {
  /** The last figures; kept (shown dimmed) while a new count runs. */
  readonly preview: SegmentPreview | null;
  readonly counting: boolean;
  readonly failed: boolean;
  /** Set when the service cannot evaluate conditions of the draft. */
  readonly unavailable: readonly UnavailableCondition[] | null;
}

const IDLE: LiveCount = { preview: null, counting: false, failed: false, unavailable: null };

/**
 * Counts `definition` when `ready` (complete, nothing unavailable), 400 ms after its last change.
 * A change drops whatever an earlier count would still answer.
 */
export function useLiveCount(
  definition: unknown,
  ready: boolean,
  includeExisting: boolean,
  preview: (definition: unknown, includeExisting: boolean) => Promise<SegmentPreview>,
): LiveCount {
  const [state, setState] = useState<LiveCount>(IDLE);
  const generation = useRef(0);
  const key = JSON.stringify([definition, includeExisting]);

  useEffect(() => {
    const current = (generation.current += 1);
    const live = () => generation.current === current;
    let timer: ReturnType<typeof setTimeout> | undefined;
    if (!ready) {
      setState((previous) => ({ ...previous, counting: false, failed: false, unavailable: null }));
      return undefined;
    }
    const attempt = (retry: number) => {
      setState((previous) => ({ ...previous, counting: true, failed: false, unavailable: null }));
      preview(definition, includeExisting).then(
        (answer) => live() && setState({ preview: answer, counting: false, failed: false, unavailable: null }),
        (error: unknown) => {
          if (!live()) return;
          if (error instanceof SegmentUnavailableError) setState((previous) => ({ ...previous, counting: false, unavailable: error.unavailable }));
          else if (retry < LIVE_COUNT_RETRIES) timer = setTimeout(() => attempt(retry + 1), LIVE_COUNT_RETRY_DELAY_MS * (retry + 1));
          else setState((previous) => ({ ...previous, counting: false, failed: true }));
        },
      );
    };
    timer = setTimeout(() => attempt(0), LIVE_COUNT_DELAY_MS);
    return () => clearTimeout(timer);
  }, [key, ready]);

  return state;
}

// The rows that just arrived from another till: they glow for a moment so that the eye finds them.
import { useEffect, useRef, useState } from 'react';
import type { ChangeKind } from '../services/invalidation.ts';
import { useRegisterStatus } from '../services/session-queries.ts';
import { changeEvents } from '../services/use-realtime.ts';

export const ARRIVAL_EVENT_MAX_AGE_MS = 10_000;
export const ARRIVAL_GLOW_MS = 2_000;
const MAX_ARRIVALS = 5;
const ARRIVAL_KINDS: ReadonlySet<ChangeKind> = new Set(['stock.changed', 'session.changed']);

/**
 * The ids that arrived between two lists: between one and five new ones while an earlier one is
 * still shown, after another till's change at most ten seconds old and not already used. The
 * first list and larger jumps never glow.
 */
export function arrivedIds(previous: readonly string[] | null, current: readonly string[], event: { at: number } | null, lastUsedAt: number, now: number): string[] {
  if (previous === null || !event || event.at <= lastUsedAt || now - event.at > ARRIVAL_EVENT_MAX_AGE_MS) return [];
  const before = new Set(previous);
  const added = current.filter((id) => !before.has(id));
  const kept = current.some((id) => before.has(id));
  return kept && added.length >= 1 && added.length <= MAX_ARRIVALS ? added : [];
}

/** The ids of the visible rows marked arrived, for two seconds after they came. */
export function useArrivals(visibleIds: readonly string[]): ReadonlySet<string> {
  const status = useRegisterStatus();
  const ownTill = status.kind === 'ready' ? status.register.id : null;
  const lastEvent = useRef<{ at: number } | null>(null);
  const lastUsedAt = useRef(0);
  const previous = useRef<readonly string[] | null>(null);
  const [arrived, setArrived] = useState<ReadonlySet<string>>(new Set());

  useEffect(
    () =>
      changeEvents.subscribe(({ kind, terminalId }) => {
        if (ARRIVAL_KINDS.has(kind) && terminalId !== undefined && terminalId !== ownTill) lastEvent.current = { at: Date.now() };
      }),
    [ownTill],
  );

  const key = visibleIds.join(',');
  useEffect(() => {
    const added = arrivedIds(previous.current, visibleIds, lastEvent.current, lastUsedAt.current, Date.now());
    previous.current = visibleIds;
    if (added.length === 0) return;
    lastUsedAt.current = lastEvent.current!.at;
    setArrived(new Set(added));
    const timer = setTimeout(() => setArrived(new Set()), ARRIVAL_GLOW_MS);
    return () => clearTimeout(timer);
  }, [key]);
  return arrived;
}

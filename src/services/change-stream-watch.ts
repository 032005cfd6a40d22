import type { ChangeKind } from './invalidation.ts';

/**
 * What the change stream has told this till: since when it has been open (every change the
 * service announces has reached the till since then) and when each kind of change last came.
 */
export function createChangeStreamWatch(now: () => number = () => Date.now()) {
  let liveSince: number | null = null;
  const lastCame = new Map<ChangeKind, number>();
  return {
    live(open: boolean): void {
      liveSince = open ? now() : null;
    },
    came(kind: ChangeKind): void {
      lastCame.set(kind, now());
    },
    /**
     * Whether data asked for at `askedAt` still holds for the kinds that change it: the stream was
     * open before it was asked for, has stayed open, and none of them has come since.
     */
    unchangedSince(askedAt: number, kinds: Iterable<ChangeKind>): boolean {
      if (liveSince === null || liveSince > askedAt) return false;
      for (const kind of kinds) if ((lastCame.get(kind) ?? -Infinity) >= askedAt) return false;
      return true;
    },
  };
}

export type ChangeStreamWatch = ReturnType<typeof createChangeStreamWatch>;

/** The session's change stream, as `useRealtime` runs it. */
export const changeStream: ChangeStreamWatch = createChangeStreamWatch();

import type { CautionRecord } from '@tarvo/caisse-core';

/** A card deposit is read this often while the terminal waits for the card. */
export const DEPOSIT_POLL_MS = 1_500;
/** After this long without an end the deposit is shown as still being validated, and read less often. */
export const STILL_VALIDATING_AFTER_MS = 150_000;
export const SLOW_POLL_MS = 5_000;

export interface FollowHandlers {
  /** Each read while the card is awaited; `stillValidating` once the wait has run long. */
  onWaiting(deposit: CautionRecord, stillValidating: boolean): void;
  /** The deposit left `pending`. */
  onEnd(deposit: CautionRecord): void;
  /** A read failed: the follow stops; the deposit can be found again through the pending lookup. */
  onError(error: unknown): void;
}

export interface FollowTimers {
  now(): number;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

// Wrapped so that fake timers installed after import apply.
const browserTimers: FollowTimers = {
  now: () => Date.now(),
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/** Deposits followed now, so that one deposit is never followed twice at once. */
const followed = new Set<string>();

export const isFollowed = (id: string) => followed.has(id);

/**
 * Reads a card deposit until it is no longer `pending`. Returns the stop, or null when this
 * deposit is already followed.
 */
export function followDeposit(id: string, read: (id: string) => Promise<CautionRecord>, handlers: FollowHandlers, timers: FollowTimers = browserTimers): (() => void) | null {
  if (followed.has(id)) return null;
  followed.add(id);
  const startedAt = timers.now();
  let stopped = false;
  let timer: unknown = null;

  const stop = () => {
    if (stopped) return;
    stopped = true;
    followed.delete(id);
    if (timer !== null) timers.clearTimeout(timer);
  };
  const stillValidating = () => timers.now() - startedAt >= STILL_VALIDATING_AFTER_MS;
  const schedule = () => {
    timer = timers.setTimeout(() => void poll(), stillValidating() ? SLOW_POLL_MS : DEPOSIT_POLL_MS);
  };
  async function poll() {
    timer = null;
    let deposit: CautionRecord;
    try {
      deposit = await read(id);
    } catch (error) {
      if (stopped) return;
      stop();
      handlers.onError(error);
      return;
    }
    if (stopped) return;
    if (deposit.status === 'pending') {
      handlers.onWaiting(deposit, stillValidating());
      schedule();
      return;
    }
    stop();
    handlers.onEnd(deposit);
  }

  schedule();
  return stop;
}

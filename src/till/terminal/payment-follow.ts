// Following one terminal payment until it ends: a poll every 1.5 s, then every 5 s once it has been
// open for 150 s (the panel then says it is still being validated). A payment is followed once.

import type { CardPaymentState } from './card-payments.api.ts';

export const POLL_MS = 1_500;
export const SLOW_AFTER_MS = 150_000;
export const SLOW_POLL_MS = 5_000;

export interface FollowHandlers {
  read(id: string): Promise<CardPaymentState>;
  /** An open payment's news: its phase, and whether it is past the slow mark. */
  onProgress(phase: string, stillValidating: boolean): void;
  onEnd(state: CardPaymentState): void;
  /** A poll failed: the follow ends (the pending lookup finds the payment again). */
  onError(error: unknown): void;
}

const followed = new Set<string>();

export const isFollowed = (id: string) => followed.has(id);

/** Starts following a payment; null when it is already followed. The returned stop ends the follow quietly. */
export function followPayment(id: string, handlers: FollowHandlers): (() => void) | null {
  if (followed.has(id)) return null;
  followed.add(id);
  const since = Date.now();
  let timer: ReturnType<typeof setTimeout> | null = null;
  let stopped = false;
  const stop = () => {
    if (stopped) return;
    stopped = true;
    if (timer) clearTimeout(timer);
    followed.delete(id);
  };
  const schedule = (slow: boolean) => {
    timer = setTimeout(() => void tick(), slow ? SLOW_POLL_MS : POLL_MS);
  };
  const tick = async () => {
    let state: CardPaymentState;
    try {
      state = await handlers.read(id);
    } catch (error) {
      if (stopped) return;
      stop();
      handlers.onError(error);
      return;
    }
    if (stopped) return;
    if (state.status !== 'processing') {
      stop();
      handlers.onEnd(state);
      return;
    }
    const slow = Date.now() - since >= SLOW_AFTER_MS;
    handlers.onProgress(state.phase, slow);
    schedule(slow);
  };
  schedule(false);
  return stop;
}

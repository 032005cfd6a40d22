import type { CautionRecord } from '@tarvo/caisse-core';
import { followPayment } from '../../till/terminal/payment-follow.ts';

export interface FollowHandlers {
  /** Each read while the card is awaited; `stillValidating` once the wait has run long. */
  onWaiting(deposit: CautionRecord, stillValidating: boolean): void;
  /** The deposit left `pending`. */
  onEnd(deposit: CautionRecord): void;
  /** A read failed: the follow stops; the deposit can be found again through the pending lookup. */
  onError(error: unknown): void;
}

/**
 * Reads a card deposit until it is no longer `pending`, at the pace a terminal payment is followed
 * (the card is presented on the same terminal). Returns the stop, or null when this deposit is
 * already followed.
 */
export function followDeposit(id: string, read: (id: string) => Promise<CautionRecord>, handlers: FollowHandlers): (() => void) | null {
  let last: CautionRecord | null = null;
  return followPayment(`caution:${id}`, {
    async read() {
      const deposit = await read(id);
      last = deposit;
      // Seen as a payment: open while the card is awaited, ended on any other status.
      return {
        payment_intent_id: id,
        status: deposit.status === 'pending' ? 'processing' : 'succeeded',
        phase: deposit.status,
        amount_cents: deposit.held_cents,
        card_brand: null,
        card_last4: null,
      };
    },
    onProgress: (_phase, stillValidating) => handlers.onWaiting(last!, stillValidating),
    onEnd: () => handlers.onEnd(last!),
    onError: handlers.onError,
  });
}

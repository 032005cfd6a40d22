// The idempotency keys of journal refunds for as long as the till runs: a form closed while a
// refund's outcome was open, then opened again on the same selection, sends the same key.
import { EMPTY_REFUND_KEYS, type RefundKeyStore } from '@tarvo/caisse-core';

let held: RefundKeyStore = EMPTY_REFUND_KEYS;

export const heldRefundKeys = (): RefundKeyStore => held;

export function holdRefundKeys(keys: RefundKeyStore): void {
  held = keys;
}

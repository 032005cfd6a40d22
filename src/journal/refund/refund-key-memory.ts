// The idempotency keys of journal refunds for as long as the till runs, and the form of each sale
// entry whose send is unanswered: a drawer closed while a refund's outcome was open (or while it was
// out) opens again on the same selection, with its retry under the same key.
import { EMPTY_REFUND_KEYS, unansweredRefundOf, type RefundKeyStore } from '@tarvo/caisse-core';
import { initialRefundFormState, unansweredForm, type RefundFormState } from './refund-form-state.ts';

let held: RefundKeyStore = EMPTY_REFUND_KEYS;
const unanswered = new Map<string, RefundFormState>();

export const heldRefundKeys = (): RefundKeyStore => held;

/** Keeps the form's keys, and the form itself while its send is out or unanswered. */
export function holdRefundForm(saleEntryId: string, state: RefundFormState): void {
  const kept = unansweredForm(state);
  held = kept.keys;
  if (kept.phase === 'unknown') unanswered.set(saleEntryId, kept);
  else unanswered.delete(saleEntryId);
}

/** The entry's send whose outcome is open, while the keys still hold it unanswered. */
export function heldUnansweredForm(saleEntryId: string): RefundFormState | null {
  const form = unanswered.get(saleEntryId);
  if (form && unansweredRefundOf(held, saleEntryId)) return { ...form, keys: held };
  unanswered.delete(saleEntryId);
  return null;
}

/** The form a sale entry opens on: its unanswered send, else an empty selection. */
export const openingRefundForm = (saleEntryId: string): RefundFormState => heldUnansweredForm(saleEntryId) ?? initialRefundFormState(held);

/** The cashier closed the form after reading the lines again: it opens empty next time (the keys stay). */
export function releaseRefundForm(saleEntryId: string): void {
  unanswered.delete(saleEntryId);
}

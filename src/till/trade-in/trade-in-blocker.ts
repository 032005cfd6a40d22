// The precheck's refusal about one object, kept for that object's card until the cashier changes
// the object: the card shows the reason while the pay button's notice only names the object.

import { useSyncExternalStore } from 'react';
import type { PrecheckVerdict } from '../payment/sale.api.ts';
import type { TradeInDraft } from './trade-in-drafts.ts';
import { tradeInErrorText, type TradeInErrorText } from './trade-in-errors.ts';

export interface DraftBlocker {
  /** The object as it was sent: an edit makes another object, which the refusal no longer speaks of. */
  readonly draft: TradeInDraft;
  readonly text: TradeInErrorText;
}

/** A blocker's reason; a code the till does not know reads as an invalid object. */
export const blockerText = (code: string): TradeInErrorText => tradeInErrorText(code) ?? { key: 'caisse.trade_in.engine_code_invalid' };

/** The object a blocker names by its position among the sent objects (every draft is sent, in order). */
export function draftBlockerOf(blocker: PrecheckVerdict['trade_in_blocker'], sent: readonly TradeInDraft[]): DraftBlocker | null {
  const draft = blocker?.ordinal ? sent[blocker.ordinal - 1] : undefined;
  if (!blocker || !draft) return null;
  return { draft, text: blockerText(blocker.code) };
}

let held: DraftBlocker | null = null;
const listeners = new Set<() => void>();

/** Each precheck replaces what the last one said. */
export function holdTradeInBlocker(blocker: PrecheckVerdict['trade_in_blocker'], sent: readonly TradeInDraft[]): void {
  held = draftBlockerOf(blocker, sent);
  for (const listener of listeners) listener();
}

const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => listeners.delete(listener);
};

/** The refusal to show on this object's card, while it is still the object that was sent. */
export function useDraftBlocker(draft: TradeInDraft): TradeInErrorText | null {
  const current = useSyncExternalStore(subscribe, () => held);
  return current?.draft === draft ? current.text : null;
}

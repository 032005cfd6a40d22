// What the card can still take of a return, learnt from the service: a card refund whose own
// precheck does not tell (no remainder chosen, or cash) is checked again with a credit-note
// remainder, whose figures give the card's part.

import { isCardRefundMode, type RefundMode, type RefundRemainderMode } from '@tarvo/caisse-core';
import type { ReturnPrecheck } from './returns.api.ts';

interface CardTerms {
  readonly settlement: RefundMode;
  readonly remainder: RefundRemainderMode | null;
}

/** Whether the precheck is asked again to learn the card's capacity. */
export const probesCardCapacity = (terms: CardTerms): boolean => isCardRefundMode(terms.settlement) && terms.remainder !== 'credit_note';

/** The probe's terms: the same return, its rest on a credit note. */
export const probeTermsOf = <T extends CardTerms>(terms: T): T => ({ ...terms, remainder: 'credit_note' });

/**
 * The card's capacity when the first answer refused the return for want of a remainder: the
 * cashier is told how much the card takes and chooses where the rest goes. Null otherwise.
 */
export function cardShortOf(checked: ReturnPrecheck, probe: ReturnPrecheck | null): number | null {
  if (checked.refusal !== 'CARD_REFUND_REMAINDER_REQUIRED' || !probe?.settlement) return null;
  return probe.settlement.card_refund_cents;
}

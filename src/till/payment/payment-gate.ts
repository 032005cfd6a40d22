// Whether the pay button may record the ticket: the first condition that holds is why not.

export type GateBlocker =
  | 'nothing_payable'
  | 'context_bars_payment'
  | 'no_session'
  | 'shop_not_live'
  | 'shop_locked'
  | 'unpriced'
  | 'gift_card_refused'
  | 'discount_refused'
  | 'promo_below_minimum'
  | 'vat_refused'
  | 'precheck_blocked'
  | 'trade_in_refused'
  | 'scheme_disabled'
  | 'amount_refused'
  | 'overpaid'
  | 'remaining';

export interface GateFacts {
  readonly payable: boolean;
  readonly contextAllowsPayment: boolean;
  readonly sessionOpen: boolean;
  /** The shop has not gone live yet (a training copy trades as its shop does). */
  readonly shopNotLive: boolean;
  readonly shopLocked: boolean;
  readonly unpriced: boolean;
  /** A gift card on the ticket has ended, or the shop no longer sells cards. */
  readonly giftCardRefused: boolean;
  /** The manual discount, a line discount or the discount ceiling no longer fits. */
  readonly discountRefused: boolean;
  /** What the cart lacks to reach the applied promo code's minimum, or null. */
  readonly promoShortfallCents: number | null;
  /** The VAT exemption chosen is refused outright; its row says why. */
  readonly vatRefused: boolean;
  readonly precheckBlocked: boolean;
  /** A trade-in on the ticket is refused (see `tradeInRefusal`). */
  readonly tradeInRefused: boolean;
  /** A line uses a scheme the shop no longer offers. */
  readonly schemeDisabled: boolean;
  /** An amount typed on a payment line is refused by the money parser. */
  readonly amountRefused: boolean;
  /** The lines pay more than the total: only change-giving tenders may hand over more. */
  readonly overpaidCents: number;
  readonly remainingCents: number;
}

// Checked in this order. Unit, quote, return and serviced-object conditions join
// the table with the tickets that can carry them.
const GATE: readonly (readonly [GateBlocker, (facts: GateFacts) => boolean])[] = [
  ['nothing_payable', (facts) => !facts.payable],
  ['context_bars_payment', (facts) => !facts.contextAllowsPayment],
  ['no_session', (facts) => !facts.sessionOpen],
  ['shop_not_live', (facts) => facts.shopNotLive],
  ['shop_locked', (facts) => facts.shopLocked],
  ['unpriced', (facts) => facts.unpriced],
  ['gift_card_refused', (facts) => facts.giftCardRefused],
  ['discount_refused', (facts) => facts.discountRefused],
  ['promo_below_minimum', (facts) => facts.promoShortfallCents !== null],
  ['vat_refused', (facts) => facts.vatRefused],
  ['precheck_blocked', (facts) => facts.precheckBlocked],
  ['trade_in_refused', (facts) => facts.tradeInRefused],
  ['scheme_disabled', (facts) => facts.schemeDisabled],
  ['amount_refused', (facts) => facts.amountRefused],
  ['overpaid', (facts) => facts.overpaidCents > 0],
  ['remaining', (facts) => facts.remainingCents !== 0],
];

/** What the payment panel's own lines settle: the panel opens on them, and they are corrected there. */
export const PANEL_BLOCKERS: ReadonlySet<GateBlocker> = new Set(['amount_refused', 'overpaid', 'remaining']);

export function gateBlocker(facts: GateFacts): GateBlocker | null {
  return GATE.find(([, holds]) => holds(facts))?.[0] ?? null;
}

/** The text shown under a closed gate, for the blockers that have one. */
export const GATE_MESSAGE_KEYS: Partial<Record<GateBlocker, string>> = {
  no_session: 'caisse.error_no_session',
  shop_not_live: 'caisse.error_shop_not_live',
  shop_locked: 'shop.locked_neutral',
  unpriced: 'caisse.payment_blocked_unpriced',
  gift_card_refused: 'caisse.payment_blocked_gift_card',
  discount_refused: 'caisse.payment_blocked_discount',
  promo_below_minimum: 'caisse.payment_blocked_promo_minimum',
  precheck_blocked: 'caisse.payment_blocked_precheck',
  trade_in_refused: 'caisse.trade_in.payment_blocked',
  scheme_disabled: 'caisse.scheme_refused_not_enabled',
  // A refused amount is named under its own field.
  overpaid: 'caisse.payment_blocked_overpaid',
};

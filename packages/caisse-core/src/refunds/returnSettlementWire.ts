import type { ExchangeSettlement } from './exchangeSettlement.ts';
import type { RefundMode, RefundRemainderMode } from './refundModes.ts';
import type { RefundLeg } from './settlementPlanner.ts';
import type { TradeInPart } from './tradeInUnwind.ts';

/** A return's settlement as the precheck answers it, so the till and the service compare like with like. */
export interface ReturnSettlementWire {
  readonly trade_in_unwound: readonly TradeInPart[];
  readonly refund_mode: RefundMode;
  readonly card_refund_cents: number;
  readonly remainder_mode: RefundRemainderMode | null;
  readonly returned_cents: number;
  readonly new_total_cents: number;
  readonly credit_applied_cents: number;
  readonly cash_netted_cents: number;
  readonly to_collect_cents: number;
  readonly leftover_cents: number;
  readonly cash_out_cents: number;
}

export function returnSettlementWire(settlement: ExchangeSettlement): ReturnSettlementWire {
  const plan = settlement.refundPlan?.ok ? settlement.refundPlan : null;
  // In a card plan, a cash or credit-note leg is what the card could not take.
  const remainder = plan?.legs.find((leg): leg is RefundLeg & { leg: RefundRemainderMode } => leg.leg === 'cash_back' || leg.leg === 'credit_note');
  return {
    trade_in_unwound: settlement.tradeInUnwound,
    refund_mode: settlement.refundMode,
    card_refund_cents: plan?.cardCents ?? 0,
    remainder_mode: remainder?.leg ?? null,
    returned_cents: settlement.returnedCents,
    new_total_cents: settlement.newTotalCents,
    credit_applied_cents: settlement.creditAppliedCents,
    cash_netted_cents: settlement.cashNettedCents,
    to_collect_cents: settlement.toCollectCents,
    leftover_cents: settlement.leftoverCents,
    cash_out_cents: settlement.cashOutCents,
  };
}

import type { CurrencyCode } from '../money/currencies.ts';
import { isCardRefundMode, type RefundMode, type RefundRemainderMode } from './refundModes.ts';
import {
  planRefundSettlement,
  type CardRefundSource,
  type KeyedCardRefund,
  type RefundLeg,
  type RefundSettlementPlan,
  type RefundTender,
  type RestoreSource,
  type TenderRefund,
} from './settlementPlanner.ts';
import type { TradeInShareSource } from './tradeInShare.ts';
import { unwindTradeIn, type TradeInDegraded, type TradeInOutcomeChoice, type TradeInPart, type TradeInReturnObject } from './tradeInUnwind.ts';

export interface ExchangeSettlementInput {
  readonly returnedCents: number;
  /** The replacement ticket's total; 0 for a plain return. */
  readonly newTotalCents: number;
  /** The settlement chosen, when one is. */
  readonly mode: RefundMode | null;
  readonly remainderMode?: RefundRemainderMode | null;
  readonly currency: CurrencyCode;
  readonly restoreSources?: readonly RestoreSource[];
  readonly tradeInShareSource?: TradeInShareSource | null;
  readonly tradeInObjects?: readonly TradeInReturnObject[];
  readonly tradeInOutcomes?: readonly TradeInOutcomeChoice[];
  readonly cardSources?: readonly CardRefundSource[];
  readonly keyedCardRefund?: KeyedCardRefund | null;
  readonly tenderRefunds?: readonly TenderRefund[];
  readonly tender?: RefundTender | null;
}

export interface ExchangeSettlement {
  readonly returnedCents: number;
  readonly newTotalCents: number;
  readonly refundMode: RefundMode;
  /** Returned value paying the new articles. */
  readonly creditAppliedCents: number;
  /** Cash refund kept to pay the new articles. */
  readonly cashNettedCents: number;
  /** Still to pay for the new articles. */
  readonly toCollectCents: number;
  /** Left on the credit note. */
  readonly leftoverCents: number;
  /** Handed back in cash. */
  readonly cashOutCents: number;
  /** Gift cards and credit notes restored, and blocked ones going to the credit note. */
  readonly restore: readonly RefundLeg[];
  readonly tradeInShareCents: number;
  /** Objects given back or paid back. */
  readonly tradeInUnwound: readonly TradeInPart[];
  readonly tradeInDegraded: readonly TradeInDegraded[];
  /** The split over the card, external terminal or app, for those modes. */
  readonly refundPlan: RefundSettlementPlan | null;
}

export type ExchangeSettlementFailure = 'nothing_returned' | 'choice_required' | 'card_unavailable' | 'remainder_required';

export type ExchangeSettlementResult =
  | ({ readonly ok: true } & ExchangeSettlement)
  | { readonly ok: false; readonly failure: ExchangeSettlementFailure; readonly refundPlan: RefundSettlementPlan | null };

const sumOf = (legs: readonly RefundLeg[], kinds: readonly RefundLeg['leg'][]): number =>
  legs.filter((leg) => kinds.includes(leg.leg)).reduce((total, leg) => total + leg.amount_cents, 0);

/**
 * How a return (and the new articles taken with it) settles: restores first, then the trade-in's
 * share, then the returned value pays the new articles and the rest goes back the chosen way.
 */
export function settleExchange(input: ExchangeSettlementInput): ExchangeSettlementResult {
  const { returnedCents: r, newTotalCents: n, currency } = input;
  if (!Number.isSafeInteger(n) || n < 0) throw new RangeError(`settleExchange: new total ${n} is not a non-negative integer amount`);
  if (r <= 0) return { ok: false, failure: 'nothing_returned', refundPlan: null };
  const base = { restoreSources: input.restoreSources, tradeInShareSource: input.tradeInShareSource, currency };
  const restored = planRefundSettlement({ ...base, totalCents: r, mode: 'credit_note' });
  const c = r - restored.restoredCents;
  const unwind = unwindTradeIn({
    shareCents: restored.tradeInShareCents,
    objects: input.tradeInObjects ?? [],
    choices: input.tradeInOutcomes ?? [],
    sellsNewArticles: n > 0,
    currency,
  });
  const u = unwind.unwoundCents;
  const p = unwind.moneyCents;
  const m = restored.fallbackCents + unwind.creditCents;
  const settled = (refundMode: RefundMode, figures: { applied: number; netted: number; leftover: number; cashOut: number }, refundPlan: RefundSettlementPlan | null = null): ExchangeSettlementResult => ({
    ok: true,
    returnedCents: r,
    newTotalCents: n,
    refundMode,
    creditAppliedCents: figures.applied,
    cashNettedCents: figures.netted,
    toCollectCents: n - figures.applied - figures.netted,
    leftoverCents: figures.leftover,
    cashOutCents: figures.cashOut,
    restore: restored.legs.filter((leg) => leg.leg === 'restore' || leg.leg === 'restore_fallback'),
    tradeInShareCents: restored.tradeInShareCents,
    tradeInUnwound: unwind.parts.filter((part) => part.record !== null),
    tradeInDegraded: unwind.degraded,
    refundPlan,
  });

  // Everything goes to the new articles or is already settled as credit or objects: nothing to choose.
  if (n >= c || c === m + u) {
    const applied = Math.min(n, c);
    return settled(c - u > 0 ? 'credit_note' : 'cash_back', { applied, netted: 0, leftover: c - applied - u, cashOut: p });
  }
  if (!input.mode) return { ok: false, failure: 'choice_required', refundPlan: null };
  if (isCardRefundMode(input.mode)) {
    const plan = planRefundSettlement({
      ...base,
      totalCents: r,
      mode: input.mode,
      remainderMode: input.remainderMode,
      cardLimitCents: c - n,
      cardSources: input.cardSources,
      keyedCardRefund: input.keyedCardRefund,
      tenderRefunds: input.tenderRefunds,
      tender: input.tender,
    });
    if (!plan.ok) return { ok: false, failure: plan.failure, refundPlan: plan };
    // The trade-in's share stays as credit except for the objects unwound.
    const credit = sumOf(plan.legs, ['restore_fallback', 'credit_note']) + unwind.creditCents;
    const cash = sumOf(plan.legs, ['cash_back']);
    const applied = Math.min(n, credit);
    const netted = Math.min(n - applied, cash);
    return settled(input.mode, { applied, netted, leftover: credit - applied, cashOut: cash - netted + p }, plan);
  }
  if (input.mode === 'credit_note') return settled('credit_note', { applied: n, netted: 0, leftover: c - n - u, cashOut: p });
  const applied = Math.min(n, m);
  const netted = n - applied;
  return settled(m > 0 ? 'credit_note' : 'cash_back', { applied, netted, leftover: m - applied, cashOut: c - m - (u - p) - netted });
}

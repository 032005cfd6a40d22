// How the return on the ticket settles: the core's exchange settlement fed with the sale as the
// service read it, what its payments can still take back, and what the cashier chose.

import {
  isCardRefundMode,
  settleExchange,
  type CardRefundSource,
  type CurrencyCode,
  type ExchangeSettlementResult,
  type KeyedCardRefund,
  type RefundMode,
  type RestoreSource,
  type TenderRefund,
} from '@tarvo/caisse-core';
import type { ReturnContext } from './return-context.ts';
import { returnedCents } from './return-selection.ts';
import type { ReturnableSale } from './returns.api.ts';

/** What the sale's payments can still take back, as its record gives it; absent parts take nothing. */
export interface RefundCapacities {
  readonly card_refund?: { readonly sources: readonly CardRefundSource[] } | null;
  readonly keyed_card_refund?: KeyedCardRefund | null;
  readonly tender_refunds?: readonly TenderRefund[] | null;
  readonly restore_sources?: readonly RestoreSource[] | null;
}

/** A way the money can go back, with the app tender it names for `tender_manual`. */
export interface OfferedMode {
  readonly mode: RefundMode;
  readonly scheme: string | null;
}

/** Credit note and cash always; the card, the external terminal and each app only while they can take something back. */
export function offeredModes(capacities: RefundCapacities): OfferedMode[] {
  const modes: OfferedMode[] = [
    { mode: 'credit_note', scheme: null },
    { mode: 'cash_back', scheme: null },
  ];
  if ((capacities.card_refund?.sources ?? []).some((source) => source.refundable_cents > 0)) modes.push({ mode: 'card_back', scheme: null });
  if ((capacities.keyed_card_refund?.refundable_cents ?? 0) > 0) modes.push({ mode: 'card_manual', scheme: null });
  for (const tender of capacities.tender_refunds ?? []) if (tender.refundable_cents > 0) modes.push({ mode: 'tender_manual', scheme: tender.payment_scheme });
  return modes;
}

export interface SettlementInputs {
  readonly sale: ReturnableSale;
  readonly capacities: RefundCapacities;
  readonly context: ReturnContext;
  /** The new articles' total (0 for a plain return). */
  readonly newTotalCents: number;
  readonly currency: CurrencyCode;
}

export function returnSettlement({ sale, capacities, context, newTotalCents, currency }: SettlementInputs): ExchangeSettlementResult {
  const mode = context.choice;
  const tradeIn = sale.trade_in;
  return settleExchange({
    returnedCents: returnedCents(sale, context.selection, currency),
    newTotalCents,
    mode,
    remainderMode: mode && isCardRefundMode(mode) ? context.remainder : null,
    currency,
    restoreSources: capacities.restore_sources ?? [],
    tradeInShareSource: tradeIn,
    tradeInObjects: tradeIn?.objects ?? [],
    tradeInOutcomes: Object.entries(context.tradeInOutcomes)
      .filter(([id]) => tradeIn?.objects.some((object) => object.trade_in_id === id))
      .map(([trade_in_id, outcome]) => ({ trade_in_id, outcome })),
    cardSources: capacities.card_refund?.sources ?? [],
    keyedCardRefund: capacities.keyed_card_refund ?? null,
    tenderRefunds: capacities.tender_refunds ?? [],
    tender: mode === 'tender_manual' && context.tenderScheme ? { method: 'app_payment', payment_scheme: context.tenderScheme } : null,
  });
}

// A return's settlement as the service computes it: the returnable sale and the replacement's
// prices from its own records, the core's exchange settlement over them. The till's figures are
// never taken; they are compared with these.

import {
  isCardRefundMode,
  packRefundMaximum,
  refundLineAmount,
  refundPackAmount,
  returnSettlementWire,
  settleExchange,
  tradeInOutcomesMatch,
  type ExchangeSettlementFailure,
  type ReturnPrecheckRequest,
} from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { salePromoOf } from '../promo/sale-promo.ts';
import { catalogueLineOf, priceOf, refusalOf, shopCurrency, soldLinesOf } from '../sales/record-sale.ts';
import { pricePacks } from '../sales/sale-packs.ts';
import { checkTicket, saleTicketOf } from '../sales/ticket-check.ts';
import { giftCardArticleId } from '../storedValue/sale-gift-cards.ts';
import { checkSaleVat } from '../vat/sale-vat.ts';
import { refundCapacitiesOf } from '../refunds/capacities.ts';
import { refundedOf, saleByEntry, sealedRefundsOf } from '../refunds/refund-state.ts';
import { returnableSaleByEntry } from './returnable-sale.ts';

export interface ReturnJudge {
  readonly db: Db;
  readonly establishmentId: string;
  readonly isOwner: boolean;
  readonly mayExemptVat: boolean;
  readonly now: Date;
  readonly today: string;
}

/** What the new articles of an exchange come to, priced as the sale recording prices them. */
function replacementTotalOf(judge: ReturnJudge, replacement: NonNullable<ReturnPrecheckRequest['replacement']>): number {
  const { db, establishmentId, now } = judge;
  const currency = shopCurrency(db, establishmentId);
  const { verdict, ruleVersions, catalogue } = checkTicket(db, establishmentId, saleTicketOf(replacement), currency, now);
  const refusal = refusalOf(verdict, replacement.lines);
  if (refusal) throw refusal;
  const vat = checkSaleVat({ db, establishmentId, mayExemptVat: judge.mayExemptVat, catalogue, now }, replacement);
  const packs = pricePacks(db, establishmentId, replacement.packs ?? [], currency);
  const lines = soldLinesOf(replacement.lines.map((line) => catalogueLineOf(line, catalogue)), ruleVersions, packs, packs.map((_, index) => `pack-${index}`), catalogue);
  return priceOf(lines, replacement.adjustments, salePromoOf(db, establishmentId, replacement.adjustments), currency, vat.treatment).totalTtcCents;
}

const FAILURE_CODES: Readonly<Record<ExchangeSettlementFailure, string>> = {
  nothing_returned: 'INVALID_REFUND_LINES',
  choice_required: 'INVALID_RETURN_SETTLEMENT',
  card_unavailable: 'CARD_REFUND_UNAVAILABLE',
  remainder_required: 'CARD_REFUND_REMAINDER_REQUIRED',
};

type ReturnTerms = Pick<ReturnPrecheckRequest, 'origin' | 'refund' | 'settlement' | 'remainder' | 'tender' | 'trade_in_outcomes' | 'replacement'>;

/**
 * The settlement of a return from the service's own records, or the refusal of what it asks:
 * more than the sale has left, outcomes for objects it did not take, money for a trade-in by
 * anyone but an owner.
 */
export function judgeReturn(judge: ReturnJudge, terms: ReturnTerms) {
  const { db, establishmentId } = judge;
  const sale = returnableSaleByEntry(db, establishmentId, terms.origin.sale_entry_id);
  if (!sale.returnable) throw new ApiError(409, 'RETURN_NOT_RETURNABLE');
  const currency = shopCurrency(db, establishmentId);
  let returned = 0;
  for (const choice of terms.refund.lines) {
    const line = sale.lines.find((entry) => entry.sale_line_id === choice.sale_line_id && entry.sale_pack_id === null);
    if (!line) throw new ApiError(404, 'REFUND_LINE_NOT_FOUND', choice.sale_line_id);
    if (choice.quantity > line.refundable_quantity) throw new ApiError(409, 'REFUND_QUANTITY_EXCEEDS_REFUNDABLE', choice.sale_line_id);
    returned += refundLineAmount(line, choice.quantity, currency);
  }
  for (const choice of terms.refund.packs) {
    const pack = sale.packs.find((entry) => entry.sale_pack_id === choice.sale_pack_id);
    if (!pack) throw new ApiError(404, 'REFUND_LINE_NOT_FOUND', choice.sale_pack_id);
    if (choice.quantity > packRefundMaximum(pack, sale.lines)) throw new ApiError(409, 'REFUND_QUANTITY_EXCEEDS_REFUNDABLE', choice.sale_pack_id);
    returned += refundPackAmount(pack, sale.lines, choice.quantity, currency);
  }
  const objects = sale.trade_in?.objects ?? [];
  if (!tradeInOutcomesMatch(objects, terms.trade_in_outcomes)) throw new ApiError(422, 'RETURN_TRADE_IN_OUTCOMES_MISMATCH');
  if (!judge.isOwner && terms.trade_in_outcomes.some((choice) => choice.outcome === 'money')) throw new ApiError(403, 'RETURN_TRADE_IN_MONEY_OWNER_ONLY');
  // The credit note the return issues is the sale's customer's: the new sale it pays must be theirs too.
  if (terms.replacement && sale.customer && terms.replacement.customer_id !== sale.customer.id) throw new ApiError(409, 'RETURN_CUSTOMER_MISMATCH');
  // A gift card is sold on a ticket of its own, never among an exchange's new articles.
  const giftCard = giftCardArticleId(db, establishmentId);
  if (terms.replacement?.lines.some((line) => line.stored_value || line.product_id === giftCard)) throw new ApiError(422, 'GIFT_CARD_ON_CONTEXT');
  const newTotalCents = terms.replacement ? replacementTotalOf(judge, terms.replacement) : 0;
  const refundSale = saleByEntry(db, establishmentId, terms.origin.sale_entry_id);
  const capacities = refundCapacitiesOf(db, refundSale, refundedOf(sealedRefundsOf(db, refundSale.id)), judge.today);
  const settled = settleExchange({
    returnedCents: returned,
    newTotalCents,
    mode: terms.settlement,
    remainderMode: isCardRefundMode(terms.settlement) ? (terms.remainder ?? null) : null,
    currency,
    tradeInShareSource: sale.trade_in,
    tradeInObjects: objects,
    tradeInOutcomes: terms.trade_in_outcomes,
    restoreSources: capacities.restores,
    cardSources: capacities.cardSources,
    keyedCardRefund: capacities.keyed,
    tenderRefunds: capacities.tenders,
    tender: terms.tender ?? null,
  });
  return { sale, refundSale, settled, refusal: settled.ok ? null : FAILURE_CODES[settled.failure], wire: settled.ok ? returnSettlementWire(settled) : null, objects };
}

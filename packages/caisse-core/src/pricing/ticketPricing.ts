import type { CurrencyCode } from '../money/currencies.ts';
import { decimalOf, divideRounded } from '../money/rounding.ts';
import type { VatTreatment } from '../vat/vocabulary.ts';
import {
  checkDiscountCeiling,
  checkManualDiscount,
  type CeilingCheck,
  type DiscountPolicy,
  type DiscountRequest,
  type ManualDiscountCheck,
  type TypedPriceLine,
  typedPriceReductionCents,
} from './discountPolicy.ts';
import { priceSale, type PricedSale, type PricingLine, type Reduction } from './priceSale.ts';

// What the till's pricing hook derives from a ticket once its cart lines are turned into pricing
// lines: the engine's figures plus the totals, checks and flags the ticket panel shows.

export interface TicketPricingLine extends Omit<PricingLine, 'vatRate'> {
  /** Null when the product's rate is unknown: the line is priced at 0 and left out of shown tax. */
  readonly vatRate: number | null;
  readonly giftCard?: boolean;
  /** Set when the cashier typed the line's price: it then counts against the discount ceiling. */
  readonly typedPrice?: TypedPriceLine | null;
}

export interface TicketPromo extends DiscountRequest {
  readonly code: string;
  readonly minCartCents?: number | null;
}

export interface TicketPricingInput {
  readonly lines: readonly TicketPricingLine[];
  readonly promo: TicketPromo | null;
  readonly manualDiscount: DiscountRequest | null;
  /** False where the ticket's context takes no reductions (line discounts, promo, manual). */
  readonly reductionsAllowed: boolean;
  readonly policy: DiscountPolicy;
  readonly currency: CurrencyCode;
  readonly treatment: VatTreatment;
}

export interface TicketPricing {
  readonly priced: PricedSale;
  /** VAT and HT shown on the ticket, without margin, gift-card and unrated lines. */
  readonly shownVatCents: number;
  readonly shownHtCents: number;
  readonly marginTotalCents: number;
  readonly giftCardTotalCents: number;
  readonly unratedLineIndexes: readonly number[];
  /** The rate of every rated normal line when they share one, else 0. */
  readonly singleRate: number;
  readonly manualDiscountBaseCents: number;
  /** Null without a manual discount; not ok when it does not fit (any more). */
  readonly manualDiscountCheck: ManualDiscountCheck | null;
  /** Per line: the check of its own discount against the line, or null without one. */
  readonly lineDiscountChecks: readonly (ManualDiscountCheck | null)[];
  readonly ceilingCheck: CeilingCheck;
  /** How much the cart lacks to reach the promo's minimum, or null. */
  readonly promoShortfallCents: number | null;
}

const isGiftCard = (line: TicketPricingLine): boolean => line.giftCard === true;

function pricingLineOf(line: TicketPricingLine, reductionsAllowed: boolean): PricingLine {
  const discount = line.lineDiscount;
  const keepsDiscount = discount && (reductionsAllowed || 'resolved' in discount);
  return {
    ...line,
    vatRate: isGiftCard(line) ? 0 : (line.vatRate ?? 0),
    discountable: isGiftCard(line) ? false : line.discountable,
    lineDiscount: keepsDiscount ? discount : null,
  };
}

export function priceTicket(input: TicketPricingInput): TicketPricing {
  const { currency, policy, reductionsAllowed } = input;
  const lines = input.lines.map((line) => pricingLineOf(line, reductionsAllowed));
  const reductions: Reduction[] = [];
  if (reductionsAllowed && input.promo) {
    reductions.push({ kind: 'promo_code', percent: input.promo.percent, amountCents: input.promo.amountCents, label: input.promo.code });
  }
  if (reductionsAllowed && input.manualDiscount) reductions.push({ kind: 'manual_discount', ...input.manualDiscount });
  const priced = priceSale(lines, reductions, currency, input.treatment);

  let shownVatCents = 0;
  let shownHtCents = 0;
  let marginTotalCents = 0;
  let giftCardTotalCents = 0;
  let giftCardGrossCents = 0;
  const unratedLineIndexes: number[] = [];
  const normalRates = new Set<number>();
  input.lines.forEach((line, index) => {
    const result = priced.lines[index]!;
    if (isGiftCard(line)) {
      giftCardTotalCents += result.netTtcCents;
      giftCardGrossCents += result.grossTtcCents;
    } else if (line.vatRate === null) unratedLineIndexes.push(index);
    else if (result.vatScheme === 'margin') marginTotalCents += result.netTtcCents;
    else {
      normalRates.add(line.vatRate);
      shownVatCents += result.netVatCents;
      shownHtCents += result.netHtCents;
    }
  });

  const promoCents = priced.adjustments.find((a) => a.kind === 'promo_code')?.amountCents ?? 0;
  const manualCents = priced.adjustments.find((a) => a.kind === 'manual_discount')?.amountCents ?? 0;
  const manualDiscountBaseCents = priced.grossTtcCents - priced.totalLineDiscountCents - promoCents - giftCardGrossCents;
  const minCart = input.promo?.minCartCents;

  return {
    priced,
    shownVatCents,
    shownHtCents,
    marginTotalCents,
    giftCardTotalCents,
    unratedLineIndexes,
    singleRate: normalRates.size === 1 ? [...normalRates][0]! : 0,
    manualDiscountBaseCents,
    manualDiscountCheck:
      reductionsAllowed && input.manualDiscount ? checkManualDiscount(input.manualDiscount, manualDiscountBaseCents, policy, currency) : null,
    lineDiscountChecks: lines.map((line, index) => {
      const discount = line.lineDiscount;
      if (!discount || 'resolved' in discount) return null;
      const result = priced.lines[index]!;
      return checkManualDiscount(discount, result.grossTtcCents - result.ecoPartTtcCents, { kind: 'none' }, currency);
    }),
    ceilingCheck: checkDiscountCeiling(
      {
        grossTtcCents: priced.grossTtcCents - giftCardGrossCents,
        totalDiscountCents: manualCents,
        totalLineDiscountCents: priced.totalLineDiscountCents,
        typedPriceReductionCents: typedPriceReductionCents(input.lines.flatMap((line) => (line.typedPrice ? [line.typedPrice] : []))),
      },
      policy,
      currency,
    ),
    promoShortfallCents: minCart !== null && minCart !== undefined && minCart > priced.grossTtcCents ? minCart - priced.grossTtcCents : null,
  };
}

/**
 * Reads the discount panel's typed text (comma or point): a percent as its value, an amount in
 * minor units (value × 100 rounded, computed on the digits so 12.345 gives 1235). Null when the
 * text is not a number.
 */
export function readDiscountEntry(type: 'percent' | 'amount', text: string): number | null {
  const normalised = text.trim().replace(',', '.');
  if (!/^\d+(?:\.\d*)?$|^\.\d+$/.test(normalised)) return null;
  const value = Number(normalised);
  if (type === 'percent') return value;
  const { units, scale } = decimalOf(value);
  return divideRounded(units * 100n, scale);
}

// From the ticket to its priced lines: cart lines with their rule prices, then every pack's
// component lines, then the sale's figures.

import {
  pricePackForTicket,
  priceTicket,
  type CurrencyCode,
  type DiscountPolicy,
  type LineDiscount,
  type PackDiscountCode,
  type PackRefusalCode,
  type PricedTicketLine,
  type RuleTicketLine,
  type TicketCustomer,
  type TicketPricing,
  type TicketPricingLine,
} from '@tarvo/caisse-core';
import { contextRulesOf, packComponentKey, type CartLine, type PercentOrAmountDiscount, type TicketPack, type TicketState } from './ticket-state.ts';

export interface PackLines {
  readonly lines: readonly CartLine[];
  /** Why the pack cannot be priced (its lines then carry no price), or null. */
  readonly refusal: PackRefusalCode | null;
  /** A pack discount that does not fit, priced without it. */
  readonly discountRefusal: PackDiscountCode | null;
}

/** A discount of the ticket as the pricing engine reads it. */
export const discountOf = (discount: PercentOrAmountDiscount | null | undefined): { percent?: number; amountCents?: number } | null =>
  !discount ? null : discount.type === 'percent' ? { percent: discount.value } : { amountCents: discount.value };

/** A choice's unit list price: the slot's own price, else its size's, else its article's. */
export const choicePrice = (choice: TicketPack['choices'][number]) => choice.priceOverrideCents ?? choice.variant?.price_cents ?? choice.product.price_cents;

/** A pack as its component lines, priced by the pack pricer, each marked with its pack group. */
export function packComponentLines(pack: TicketPack, currency: CurrencyCode): PackLines {
  const { priced, discountRefusal } = pricePackForTicket(
    {
      pricingMode: pack.pricingMode,
      packPriceCents: pack.packPriceCents,
      packQuantity: pack.quantity,
      choices: pack.choices.map((choice) => ({
        slotQuantity: choice.slotQuantity,
        unitPriceCents: choicePrice(choice),
        extraCents: choice.extraCents,
        ecoPartCents: choice.product.eco_part_ttc_cents,
      })),
      lineDiscount: discountOf(pack.lineDiscount),
    },
    currency,
  );
  const group = (choiceIndex: number, unitOffset: number, lineDiscountCents: number) => {
    const choice = pack.choices[choiceIndex]!;
    return {
      packKey: pack.key,
      packName: pack.product.name,
      slotPosition: choice.slotPosition,
      slotName: choice.slotName,
      unitOffset,
      lineDiscountCents,
      ecoPartUnitTtcCents: choice.product.eco_part_ttc_cents,
    };
  };
  const line = (choiceIndex: number, running: number, quantity: number, unit: number | null, offset: number, discountCents: number): CartLine => {
    const choice = pack.choices[choiceIndex]!;
    return {
      product: choice.product,
      variant: choice.variant,
      quantity,
      key: packComponentKey(pack.key, choice.slotPosition, running),
      unit_ttc_cents: unit,
      priceOrigin: 'manual',
      packGroup: group(choiceIndex, offset, discountCents),
    };
  };
  if (!priced.ok) {
    const lines = pack.choices.map((choice, index) => line(index, 0, choice.slotQuantity * pack.quantity, null, 0, 0));
    return { lines, refusal: priced.code, discountRefusal };
  }
  const offsets = new Map<number, number>();
  const lines = priced.lines.map((component, running) => {
    const offset = offsets.get(component.choiceIndex) ?? 0;
    offsets.set(component.choiceIndex, offset + component.quantity);
    return line(component.choiceIndex, running, component.quantity, component.unitPriceCents, offset, component.lineDiscount?.resolved.amountCents ?? 0);
  });
  return { lines, refusal: null, discountRefusal };
}

export type RuleApplier = <L extends RuleTicketLine>(lines: readonly L[], customer: TicketCustomer | null) => PricedTicketLine<L>[];

export interface PricedTicket {
  /** Cart lines (with their rule prices) then pack component lines, in the ticket's order. */
  readonly lines: readonly CartLine[];
  readonly packs: ReadonlyMap<string, PackLines>;
  readonly pricing: TicketPricing;
  readonly totalCents: number;
  /** A line without a price: such a ticket cannot be paid. */
  readonly unpriced: boolean;
}

export interface TicketPricingOptions {
  readonly currency: CurrencyCode;
  readonly policy: DiscountPolicy;
  readonly applyRules: RuleApplier;
}

const ticketCustomerOf = (ticket: TicketState): TicketCustomer | null =>
  ticket.customer ? { id: ticket.customer.id, customerGroupId: ticket.customer.customer_group_id ?? null, anonymized: ticket.customer.anonymized === true } : null;

/** A line the service reads as a typed price (`manual_price`): a price of its own that no rule set, outside a pack. */
export const sentAsTypedPrice = (line: CartLine): boolean => line.priceOrigin === 'manual' && !line.rulePrice && !line.packGroup;

function pricingLineOf(line: CartLine): TicketPricingLine {
  const unit = line.unit_ttc_cents ?? 0;
  const catalogueUnitTtcCents = line.variant?.price_cents ?? line.product.price_cents;
  const lineDiscount: LineDiscount | null = line.packGroup ? { resolved: { amountCents: line.packGroup.lineDiscountCents } } : discountOf(line.lineDiscount);
  return {
    grossTtcCents: unit * line.quantity,
    vatRate: line.product.vat_rate,
    vatScheme: line.soldApart?.vatScheme ?? line.product.vat_scheme,
    ecoPartTtcCents: line.product.eco_part_ttc_cents * line.quantity,
    quantity: line.quantity,
    lineDiscount,
    giftCard: Boolean(line.giftCard),
    typedPrice: sentAsTypedPrice(line) ? { quantity: line.quantity, unitTtcCents: unit, catalogueUnitTtcCents } : null,
  };
}

/** The ticket's lines and figures as the panel, the checkout and the customer display read them. */
export function priceTicketState(ticket: TicketState, options: TicketPricingOptions): PricedTicket {
  const cart = options.applyRules(ticket.cart, ticketCustomerOf(ticket)).map(({ nudge: _nudge, ...line }) => line as CartLine);
  const packs = new Map(ticket.packs.map((pack) => [pack.key, packComponentLines(pack, options.currency)]));
  const lines = [...cart, ...[...packs.values()].flatMap((pack) => pack.lines)];
  const manual = ticket.discount ? discountOf(ticket.discount) : null;
  const promo = ticket.appliedPromoCode;
  const pricing = priceTicket({
    lines: lines.map(pricingLineOf),
    promo: promo ? { code: promo.code, percent: promo.discountPercent ?? null, amountCents: promo.discountCents ?? null, minCartCents: promo.minCartCents ?? null } : null,
    manualDiscount: manual,
    reductionsAllowed: contextRulesOf(ticket).reductions === 'allowed',
    policy: options.policy,
    currency: options.currency,
    treatment: ticket.vat.treatment,
  });
  return { lines, packs, pricing, totalCents: pricing.priced.totalTtcCents, unpriced: lines.some((line) => line.unit_ttc_cents === null) };
}

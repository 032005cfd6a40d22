// The ticket as the service reads it: the precheck's lines and the sale's body.

import type { CurrencyCode } from '@tarvo/caisse-core';
import { choicePrice, sentAsTypedPrice, type PricedTicket } from '../ticket/ticket-lines.ts';
import { contextRulesOf, type CartLine, type PercentOrAmountDiscount, type TicketPack, type TicketState } from '../ticket/ticket-state.ts';
import { vatWireFields } from '../vat/ticket-vat.ts';
import { tradeInBody, tradeInPayments } from '../trade-in/trade-in-drafts.ts';
import { wirePayments, type PaymentLine } from './payment-lines.ts';
import { wireGiftCard } from '../gift-card/gift-card-rules.ts';
import { unitMarkingsBody } from './sale-markings.ts';

/** A line's units, once every one of them is chosen. */
const wireUnits = (line: Pick<CartLine, 'trackedItemIds'>) =>
  line.trackedItemIds?.every((id) => id !== null) ? { tracked_item_ids: line.trackedItemIds as readonly string[] } : {};

const wireDiscount = (discount: PercentOrAmountDiscount) => (discount.type === 'percent' ? { percent: discount.value } : { amount_cents: discount.value });

function wireLineOf(line: CartLine, reductionsAllowed: boolean) {
  const discount = reductionsAllowed && line.lineDiscount ? line.lineDiscount : null;
  return {
    product_id: line.product.id,
    product_name: line.product.name,
    quantity: line.quantity,
    unit_ttc_cents: line.unit_ttc_cents ?? 0,
    vat_rate: line.product.vat_rate,
    ...(line.product.eco_part_ttc_cents > 0 ? { eco_part_unit_ttc_cents: line.product.eco_part_ttc_cents } : {}),
    ...(line.customLabel ? { custom_label: line.customLabel } : {}),
    variant_id: line.variant?.id ?? null,
    ...(line.variant ? { variant_label: line.variant.label } : {}),
    ...(discount ? { line_discount: wireDiscount(discount) } : {}),
    ...wireUnits(line),
    ...(line.giftCard ? wireGiftCard(line.giftCard) : {}),
    ...(line.rulePrice
      ? { price_rule: { version_id: line.rulePrice.versionId, list_unit_ttc_cents: line.rulePrice.listUnitTtcCents } }
      : sentAsTypedPrice(line)
        ? { manual_price: true }
        : {}),
  };
}

/** A pack as the service prices it again; a discount the pack pricer refused was priced without, so it is left out. */
function wirePackOf(pack: TicketPack, discountApplies: boolean) {
  const fixed = pack.pricingMode === 'fixed';
  return {
    pack_product_id: pack.product.id,
    quantity: pack.quantity,
    pricing_mode: pack.pricingMode,
    ...(fixed ? { pack_price_cents: pack.packPriceCents } : {}),
    ...(discountApplies && pack.lineDiscount ? { line_discount: wireDiscount(pack.lineDiscount) } : {}),
    choices: pack.choices.map((choice) => ({
      slot_position: choice.slotPosition,
      slot_quantity: choice.slotQuantity,
      product_id: choice.product.id,
      product_name: choice.product.name,
      variant_id: choice.variant?.id ?? null,
      ...(choice.variant ? { variant_label: choice.variant.label } : {}),
      unit_ttc_cents: choicePrice(choice),
      ...(fixed ? { extra_cents: choice.extraCents } : {}),
      vat_rate: choice.product.vat_rate,
      ...(choice.product.eco_part_ttc_cents > 0 ? { eco_part_unit_ttc_cents: choice.product.eco_part_ttc_cents } : {}),
    })),
  };
}

/** What the precheck and the sale share: the lines (pack components are not lines), customer and discount. */
export function ticketBody(ticket: TicketState, priced: PricedTicket) {
  const reductionsAllowed = contextRulesOf(ticket).reductions === 'allowed';
  const discount = reductionsAllowed ? ticket.discount : null;
  const promo = reductionsAllowed ? ticket.appliedPromoCode : null;
  // The promo code goes by its id alone: the service takes its reduction from its own record.
  const adjustments = [
    ...(promo ? [{ kind: 'promo_code' as const, promo_code_id: promo.id }] : []),
    ...(discount ? [{ kind: 'manual_discount' as const, ...wireDiscount(discount) }] : []),
  ];
  const lines = priced.lines.filter((line) => !line.packGroup).map((line) => wireLineOf(line, reductionsAllowed));
  return {
    lines,
    ...(ticket.packs.length > 0 ? { packs: ticket.packs.map((pack) => wirePackOf(pack, !priced.packs.get(pack.key)?.discountRefusal)) } : {}),
    ...(ticket.customer ? { customer_id: ticket.customer.id } : {}),
    ...(adjustments.length > 0 ? { adjustments } : {}),
    ...vatWireFields(ticket),
    ...tradeInBody(ticket.tradeIn, ticket.tradeInSeller),
    ...unitMarkingsBody(ticket.unitMarkings, lines),
  };
}

/** The precheck also takes every pack component as a line, so the service checks its shelf and article. */
export function precheckBody(ticket: TicketState, priced: PricedTicket) {
  const body = ticketBody(ticket, priced);
  const components = priced.lines
    .filter((line) => line.packGroup)
    .map((line) => ({
      product_id: line.product.id,
      variant_id: line.variant?.id ?? null,
      quantity: line.quantity,
      ...wireUnits(line),
    }));
  return { ...body, lines: [...body.lines, ...components] };
}

export function saleBody(ticket: TicketState, priced: PricedTicket, payments: readonly PaymentLine[], currency: CurrencyCode) {
  return {
    ...ticketBody(ticket, priced),
    payments: [...tradeInPayments(ticket.tradeIn), ...wirePayments(payments, currency)],
    ...(ticket.note ? { note: ticket.note.text, note_is_public: ticket.note.isPublic } : {}),
  };
}

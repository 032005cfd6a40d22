// The ticket as the service reads it: the precheck's lines and the sale's body.

import type { CurrencyCode } from '@tarvo/caisse-core';
import type { PricedTicket } from '../ticket/ticket-lines.ts';
import { contextRulesOf, type CartLine, type TicketState } from '../ticket/ticket-state.ts';
import { wirePayments, type PaymentLine } from './payment-lines.ts';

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
    ...(discount ? { line_discount: discount.type === 'percent' ? { percent: discount.value } : { amount_cents: discount.value } } : {}),
    ...(line.rulePrice
      ? { price_rule: { version_id: line.rulePrice.versionId, list_unit_ttc_cents: line.rulePrice.listUnitTtcCents } }
      : line.priceOrigin === 'manual'
        ? { manual_price: true }
        : {}),
  };
}

/** What the precheck and the sale share: the lines (pack components are not lines), customer and discount. */
export function ticketBody(ticket: TicketState, priced: PricedTicket) {
  const reductionsAllowed = contextRulesOf(ticket).reductions === 'allowed';
  const discount = reductionsAllowed ? ticket.discount : null;
  return {
    lines: priced.lines.filter((line) => !line.packGroup).map((line) => wireLineOf(line, reductionsAllowed)),
    ...(ticket.customer ? { customer_id: ticket.customer.id } : {}),
    ...(discount
      ? { adjustments: [{ kind: 'manual_discount' as const, ...(discount.type === 'percent' ? { percent: discount.value } : { amount_cents: discount.value }) }] }
      : {}),
  };
}

export function saleBody(ticket: TicketState, priced: PricedTicket, payments: readonly PaymentLine[], currency: CurrencyCode) {
  return {
    ...ticketBody(ticket, priced),
    payments: wirePayments(payments, currency),
    ...(ticket.note ? { note: ticket.note.text, note_is_public: ticket.note.isPublic } : {}),
  };
}

// What the customer display reads of the till: the ticket's rows, its context where the display
// shows it as its own, the priced sale, the payment figures and the trade-ins.

import type { Adjustment } from '@tarvo/caisse-core';
import type { PricedTicket } from './ticket-lines.ts';
import { contextRulesOf, lineName, type ConversionLine, type TicketState } from './ticket-state.ts';

export interface DisplayCartRow {
  readonly name: string;
  readonly quantity: number;
  readonly unitTtcCents: number | null;
  readonly referenceUnitTtcCents: number | null;
}

export type DisplayContext =
  | { readonly kind: 'balance'; readonly label: { readonly productName: string; readonly variantLabel: string | null }; readonly payCents: number }
  | { readonly kind: 'deposit'; readonly amountCents: number }
  | { readonly kind: 'conversion'; readonly lines: readonly ConversionLine[]; readonly deposits: readonly { readonly label: string; readonly amount_cents: number }[] }
  | { readonly kind: 'return' };

/** The payment panel's figures, as that panel gives them. */
export interface DisplayPaymentFigures {
  readonly dueCents: number;
  readonly paidCents: number;
  readonly remainingCents: number;
  readonly changeCents: number;
}

export type CustomerDisplayFeed =
  | { readonly screen: 'idle' }
  | {
      readonly screen: 'ticket';
      readonly cart: readonly DisplayCartRow[];
      readonly context: DisplayContext | null;
      readonly sale: {
        readonly lines: readonly { readonly grossTtcCents: number; readonly lineDiscountCents: number }[];
        readonly adjustments: readonly Adjustment[];
        readonly totalTtcCents: number;
        readonly totalEcoPartTtcCents: number;
      };
      readonly payment: DisplayPaymentFigures | null;
      readonly tradeIn: readonly unknown[];
    };

function displayContextOf(ticket: TicketState): DisplayContext | null {
  const context = ticket.context;
  if (!context || contextRulesOf(ticket).displayKind === 'sale') return null;
  switch (context.kind) {
    case 'balance':
      return { kind: 'balance', label: context.context.label, payCents: context.context.payCents };
    case 'deposit':
      return { kind: 'deposit', amountCents: context.context.amountCents };
    case 'conversion':
      return { kind: 'conversion', lines: context.context.lines, deposits: context.context.deposit_lines };
    default:
      return { kind: 'return' };
  }
}

export function customerDisplayFeed(ticket: TicketState, priced: PricedTicket, payment: DisplayPaymentFigures | null): CustomerDisplayFeed {
  const context = displayContextOf(ticket);
  if (priced.lines.length === 0 && !ticket.context) return { screen: 'idle' };
  const sale = priced.pricing.priced;
  return {
    screen: 'ticket',
    cart: priced.lines.map((line) => ({
      name: lineName(line),
      quantity: line.quantity,
      unitTtcCents: line.unit_ttc_cents,
      referenceUnitTtcCents: line.rulePrice?.referenceUnitTtcCents ?? null,
    })),
    context,
    sale: {
      lines: sale.lines.map((line) => ({ grossTtcCents: line.grossTtcCents, lineDiscountCents: line.lineDiscountCents })),
      adjustments: sale.adjustments,
      totalTtcCents: sale.totalTtcCents,
      totalEcoPartTtcCents: sale.totalEcoPartTtcCents,
    },
    payment,
    tradeIn: ticket.tradeIn,
  };
}

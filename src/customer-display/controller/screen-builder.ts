// The base customer screen from the till's sale state alone: no clock, no store, no side effect.

import { schemeDisplayName, wireMethodOf } from '@tarvo/caisse-core';
import type { PaymentLine } from '../../till/payment/payment-lines.ts';
import type { CustomerDisplayFeed, DisplayPaymentFigures } from '../../till/ticket/display-feed.ts';
import type {
  CartScreen,
  DisplayKind,
  DisplayLine,
  DisplayPayment,
  DisplayReceipt,
  DisplayReduction,
  DisplayScreen,
  DisplayTradeIn,
  DoneScreen,
  ReceiptMode,
} from '../protocol';
import { returnDoneId, saleDoneId, type ReceiptDisplayState } from '../../till/receipt/receipt-display-link.ts';

/** The payment panel while open: its figures, its lines and the cash rounding the sale will carry. */
export interface DisplayPaymentState {
  readonly figures: DisplayPaymentFigures;
  readonly lines: readonly Pick<PaymentLine, 'method' | 'amountCents' | 'receivedCents' | 'scheme' | 'cardBrand' | 'cardLast4'>[];
  readonly cashRoundingCents: number;
  /** The amount the card terminal is waiting for, or null. */
  readonly terminalPendingCents: number | null;
}

/** The return panel while open; `exchange` once the customer takes new articles too. */
export interface DisplayReturnPanel {
  readonly refundCents: number;
  readonly exchange: { readonly newTotalCents: number; readonly toCollectCents: number; readonly owedCents: number } | null;
}

export interface DisplayTradeInObject {
  readonly label: string;
  /** The object's kind, which names it on the display when its label is empty. */
  readonly kind?: string;
  readonly valueCents: number;
}

export interface DisplayTradeInState {
  readonly objects: readonly DisplayTradeInObject[];
  readonly toCollectCents: number;
}

/** A recorded sale, return or quote, as the till's success screen holds it. */
export type DisplaySuccess =
  | { readonly kind: 'sale'; readonly receiptNumber: string; readonly totalTtcCents: number; readonly changeCents: number }
  | {
      readonly kind: 'return';
      readonly receiptNumber: string;
      readonly issuedAtMs: number;
      readonly refundedCents: number;
      readonly creditNote: { readonly code: string; readonly remainingCents: number } | null;
      readonly tradeInReturned: readonly DisplayTradeInObject[];
      /** The new sale of an exchange. */
      readonly exchange: { readonly receiptNumber: string; readonly totalTtcCents: number; readonly changeCents: number } | null;
    }
  | { readonly kind: 'quote' };

export interface DisplaySaleState {
  readonly ticket: CustomerDisplayFeed;
  /** Null while the payment panel is closed. */
  readonly payment: DisplayPaymentState | null;
  readonly returnPanel: DisplayReturnPanel | null;
  readonly tradeIn: DisplayTradeInState | null;
  readonly success: DisplaySuccess | null;
  /** The kind the till showed before the success: a done screen keeps it. */
  readonly successKind: DisplayKind;
  /** The receipt part of a done screen. */
  readonly receiptFor: (doneId: string) => DisplayReceipt;
}

const CARD_BRAND_NAMES: Readonly<Record<string, string>> = {
  visa: 'Visa',
  mastercard: 'Mastercard',
  american_express: 'American Express',
  amex: 'American Express',
  cartes_bancaires: 'CB',
  discover: 'Discover',
  diners: 'Diners Club',
  diners_club: 'Diners Club',
  jcb: 'JCB',
  unionpay: 'UnionPay',
  interac: 'Interac',
  eftpos_au: 'eftpos',
};

/** A card brand by its display name; an unknown brand is shown as the terminal gave it. */
export function cardBrandName(brand: string): string {
  return CARD_BRAND_NAMES[brand.toLowerCase()] ?? brand;
}

const sum = (values: readonly number[]) => values.reduce((total, value) => total + value, 0);

function paymentOf(line: DisplayPaymentState['lines'][number], index: number): DisplayPayment {
  const method = wireMethodOf(line.method);
  const schemeLabel = line.scheme ? (schemeDisplayName(method, line.scheme) ?? line.scheme) : null;
  return {
    key: `pay-${index}`,
    method,
    amountCents: line.method === 'cash' ? (line.receivedCents ?? line.amountCents) : line.amountCents,
    cardLast4: line.cardLast4 && /^\d{4}$/.test(line.cardLast4) ? line.cardLast4 : null,
    ...(line.cardBrand ? { cardBrand: cardBrandName(line.cardBrand) } : {}),
    ...(schemeLabel ? { schemeLabel } : {}),
  };
}

type TicketFeed = Extract<CustomerDisplayFeed, { screen: 'ticket' }>;

function cartKind(ticket: TicketFeed, returnPanel: DisplayReturnPanel | null): DisplayKind {
  const context = ticket.context;
  if (!context) return 'sale';
  if (context.kind === 'return') return returnPanel?.exchange ? 'exchange' : 'return';
  return context.kind;
}

/** The rows a context shows on its own, after the cart's; their keys follow the cart's. */
function contextLines(ticket: TicketFeed, firstIndex: number): DisplayLine[] {
  const context = ticket.context;
  const row = (label: string, role: DisplayLine['role'], quantity: number, amountCents: number, offset = 0): DisplayLine => ({
    key: `line-${firstIndex + offset}`,
    label,
    role,
    quantity,
    unitTtcCents: null,
    grossTtcCents: amountCents,
    reductionCents: 0,
    netTtcCents: amountCents,
  });
  switch (context?.kind) {
    case 'balance': {
      const { productName, variantLabel } = context.label;
      return [row(variantLabel ? `${productName} - ${variantLabel}` : productName, 'balance', 1, context.payCents)];
    }
    case 'deposit':
      return [row('', 'deposit', 1, context.amountCents)];
    case 'conversion': {
      const linesTotal = sum(context.lines.map((line) => line.line_ttc_cents));
      // Lines that do not account for the whole total are not listed: one row of the total stands for them.
      if (linesTotal < ticket.sale.totalTtcCents) return [row('', 'balance', 1, ticket.sale.totalTtcCents)];
      return context.lines.map((line, offset) => row(line.label, 'article', line.quantity, line.line_ttc_cents, offset));
    }
    default:
      return [];
  }
}

function reductionsOf(ticket: TicketFeed): DisplayReduction[] {
  const reductions: DisplayReduction[] = ticket.sale.adjustments
    .filter((adjustment) => adjustment.amountCents > 0)
    .map((adjustment) => ({ kind: adjustment.kind, label: adjustment.kind === 'promo_code' ? (adjustment.label ?? '') : '', amountCents: adjustment.amountCents }));
  if (ticket.context?.kind === 'conversion') {
    const paid = sum(ticket.context.lines.map((line) => line.line_ttc_cents)) - ticket.sale.totalTtcCents;
    if (paid > 0) reductions.push({ kind: 'deposit_paid', label: '', amountCents: paid });
  }
  return reductions;
}

function tradeInOf(state: DisplayTradeInState): DisplayTradeIn {
  return {
    objects: state.objects.map((object, index) => ({ key: `trade-in-${index}`, label: object.label, ...(object.kind ? { kind: object.kind } : {}), valueCents: object.valueCents })),
    toCollectCents: state.toCollectCents,
  };
}

function cartOf(ticket: TicketFeed, state: DisplaySaleState): Omit<CartScreen, 'type'> {
  const lines: DisplayLine[] = ticket.cart.map((row, index) => {
    const priced = ticket.sale.lines[index];
    const gross = priced?.grossTtcCents ?? 0;
    const discount = priced?.lineDiscountCents ?? 0;
    return {
      key: `line-${index}`,
      label: row.name,
      role: 'article',
      quantity: row.quantity,
      unitTtcCents: row.unitTtcCents,
      ...(row.referenceUnitTtcCents !== null ? { referenceUnitTtcCents: row.referenceUnitTtcCents } : {}),
      grossTtcCents: gross,
      reductionCents: discount,
      netTtcCents: gross - discount,
    };
  });
  lines.push(...contextLines(ticket, lines.length));
  const reductions = reductionsOf(ticket);
  const total = ticket.sale.totalTtcCents;
  const exchange = state.returnPanel?.exchange ?? null;
  return {
    kind: cartKind(ticket, state.returnPanel),
    lines,
    totals: { reductions, ecoPartCents: ticket.sale.totalEcoPartTtcCents, subtotalCents: total + sum(reductions.map((reduction) => reduction.amountCents)), totalTtcCents: total },
    ...(state.returnPanel
      ? {
          returned: {
            refundCents: state.returnPanel.refundCents,
            newTotalCents: exchange?.newTotalCents ?? null,
            toCollectCents: exchange?.toCollectCents ?? null,
            owedCents: exchange?.owedCents ?? 0,
          },
        }
      : {}),
    ...(state.tradeIn && state.tradeIn.objects.length > 0 ? { tradeIn: tradeInOf(state.tradeIn) } : {}),
  };
}

function doneOf(success: Exclude<DisplaySuccess, { kind: 'quote' }>, state: DisplaySaleState): DoneScreen {
  if (success.kind === 'sale') {
    const { receiptNumber, totalTtcCents, changeCents } = success;
    const doneId = saleDoneId(receiptNumber);
    return { type: 'done', doneId, kind: state.successKind, receiptNumber, totalTtcCents, changeCents, creditNote: null, receipt: state.receiptFor(doneId) };
  }
  const handedBack = success.tradeInReturned;
  const figures = success.exchange
    ? { kind: 'exchange' as const, ...success.exchange }
    : { kind: 'return' as const, receiptNumber: success.receiptNumber, totalTtcCents: Math.max(0, success.refundedCents - sum(handedBack.map((object) => object.valueCents))), changeCents: 0 };
  const doneId = returnDoneId(success.receiptNumber, success.issuedAtMs);
  return {
    type: 'done',
    doneId,
    ...figures,
    creditNote: success.creditNote ? { code: success.creditNote.code, remainingCents: success.creditNote.remainingCents } : null,
    ...(handedBack.length > 0 ? { tradeInReturned: handedBack.map((object) => object.label) } : {}),
    receipt: state.receiptFor(doneId),
  };
}

/** The base screen for the till's state. */
export function buildDisplayScreen(state: DisplaySaleState): DisplayScreen {
  const { success, ticket, payment } = state;
  if (success && success.kind !== 'quote') return doneOf(success, state);
  if (success || ticket.screen === 'idle') return { type: 'idle' };
  const cart = cartOf(ticket, state);
  if (!payment) return { type: 'cart', ...cart };
  const { figures } = payment;
  const payments = payment.lines.map(paymentOf);
  if (payment.cashRoundingCents !== 0) {
    payments.push({ key: `pay-${payments.length}`, method: 'cash_rounding', amountCents: payment.cashRoundingCents, cardLast4: null });
  }
  return {
    type: 'payment',
    ...cart,
    dueCents: figures.dueCents,
    paidCents: figures.paidCents,
    remainingCents: figures.remainingCents,
    changeCents: figures.changeCents,
    receivedCents: figures.paidCents + figures.changeCents,
    terminalPending: payment.terminalPendingCents !== null,
    terminalPendingCents: payment.terminalPendingCents ?? 0,
    payments,
  };
}

/** Who may do what with the receipt: the operator's rights and the shop's switches. */
export interface ReceiptOffer {
  readonly canEmailDocuments: boolean;
  readonly canSell: boolean;
  readonly offerReceiptEmail: boolean;
  readonly offerReceiptQr: boolean;
}

/** The receipt part of a done screen: empty until the receipt panel publishes its state. */
export function receiptPartOf(state: ReceiptDisplayState | null, offer: ReceiptOffer): DisplayReceipt {
  if (!state) return { offered: [], mode: null, qrUrl: null, email: null, consentOffered: false };
  const offered: ReceiptMode[] = ['none', 'print'];
  if (offer.canEmailDocuments && offer.offerReceiptEmail) offered.push('email');
  if (offer.offerReceiptQr) offered.push('qr');
  return { offered, mode: state.mode, qrUrl: state.qrUrl, email: state.email, consentOffered: offer.canEmailDocuments && offer.canSell };
}

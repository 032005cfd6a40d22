// The arithmetic and checks of the form that corrects how a sale was paid: which lines can move,
// which methods a line may take, what is left to spread, and whether the correction may be sent.

import {
  PAYMENT_METHODS,
  PAYMENT_METHOD_TRAITS,
  checkPaymentCorrection,
  correctionLanding,
  isPaymentMethod,
  tenderKey,
  type CorrectionLanding,
  type MoneyInput,
  type NewPaymentLine,
  type OfferedTender,
  type PaymentCorrectionCode,
} from '@tarvo/caisse-core';

export interface SalePayment {
  readonly method: string;
  readonly payment_scheme: string | null;
  readonly amount_cents: number;
  readonly received_cents: number | null;
}

/** What the form needs of the live sale record. */
export interface CorrectableSale {
  readonly id: string;
  readonly cash_session_id: string;
  readonly cash_session_open: boolean;
  /** The closure that counted the sale, once one did. */
  readonly sale_closure: { readonly period_type: string; readonly closure_number: number } | null;
  readonly payments: readonly SalePayment[];
  readonly invoice?: { readonly id: string; readonly number: string } | null;
  /** Card payments keyed on an external terminal, and what was refunded there. */
  readonly keyed_card_refund?: { readonly refunded_cents: number } | null;
}

/** A line that cannot be rewritten: posted by a terminal or a code, or cash that gave change. */
export const isLockedPayment = (payment: SalePayment): boolean =>
  !isPaymentMethod(payment.method) || !PAYMENT_METHOD_TRAITS[payment.method].correctable || payment.received_cents !== null;

export const landingOf = (sale: Pick<CorrectableSale, 'cash_session_open' | 'sale_closure'>): CorrectionLanding =>
  correctionLanding({ open: sale.cash_session_open, daySealed: sale.sale_closure !== null });

export type CorrectionOffer = 'correct' | 'regularise' | null;

/**
 * "Corriger" for a refund holder at the till whose open drawer took the sale, while nothing has
 * sealed it; "Régulariser" for an owner outside training once it is sealed or its drawer closed.
 */
export function correctionOfferOf(
  sale: Pick<CorrectableSale, 'cash_session_id' | 'cash_session_open' | 'sale_closure'>,
  viewer: { readonly canRefund: boolean; readonly owner: boolean; readonly training: boolean; readonly currentSessionId: string | null },
  sealedHasPayments: boolean,
): CorrectionOffer {
  const landing = landingOf(sale);
  if (landing === 'in_place') return viewer.canRefund && sealedHasPayments && viewer.currentSessionId === sale.cash_session_id ? 'correct' : null;
  return viewer.owner && !viewer.training ? 'regularise' : null;
}

export interface MethodChoice {
  /** The tender key: method, a colon, the scheme slug or nothing. */
  readonly key: string;
  readonly method: string;
  readonly payment_scheme: string | null;
}

const choiceOf = (method: string, scheme: string | null): MethodChoice => ({ key: tenderKey(method, scheme), method, payment_scheme: scheme });
const correctable = (method: string) => isPaymentMethod(method) && PAYMENT_METHOD_TRAITS[method].correctable;

/**
 * The methods a line may take: every correctable method that names no scheme, in the method
 * list's order; then the correctable method-and-scheme pairs the shop offers or the sale used.
 */
export function methodChoicesOf(payments: readonly SalePayment[], tenders: readonly OfferedTender[]): MethodChoice[] {
  const plain = PAYMENT_METHODS.filter((method) => PAYMENT_METHOD_TRAITS[method].correctable && PAYMENT_METHOD_TRAITS[method].scheme === 'none').map((method) => choiceOf(method, null));
  const pairs = new Map<string, MethodChoice>();
  for (const line of [...tenders, ...payments]) {
    if (!line.payment_scheme || !correctable(line.method)) continue;
    const choice = choiceOf(line.method, line.payment_scheme);
    if (!pairs.has(choice.key)) pairs.set(choice.key, choice);
  }
  return [...plain, ...pairs.values()];
}

export interface DraftLine {
  readonly id: string;
  readonly choice: string;
  readonly amountText: string;
}

export interface DraftContext {
  readonly payments: readonly SalePayment[];
  readonly choices: readonly MethodChoice[];
  readonly parse: (text: string) => MoneyInput;
  /** What was refunded on the external terminal: the keyed card amount may not fall below it. */
  readonly keyedRefundedCents: number;
  /** The country's cash ceiling, when it has one. */
  readonly cashLimitCents: number | null;
}

export interface DraftVerdict {
  /** What the editable lines must add up to. */
  readonly totalCents: number;
  readonly remainderCents: number;
  /** Some amount does not read as money. */
  readonly unreadable: boolean;
  readonly rule: PaymentCorrectionCode | null;
  readonly belowKeyedRefund: boolean;
  readonly keyedRefundedCents: number;
  /** What the corrected payments take in cash-limited methods, and the ceiling when there is one. */
  readonly cashCents: number;
  readonly cashLimitCents: number | null;
  readonly aboveCashLimit: boolean;
  /** The sale's whole list as it would read: the locked lines, then the edited ones. */
  readonly payments: readonly NewPaymentLine[];
  readonly ready: boolean;
}

/** Recorded payments as a request names them. */
export const linesOf = (payments: readonly SalePayment[]): NewPaymentLine[] =>
  payments.map(({ method, payment_scheme, amount_cents }) => ({ method, amount_cents, ...(payment_scheme ? { payment_scheme } : {}) }));

const sum = (lines: readonly { amount_cents: number }[]) => lines.reduce((total, line) => total + line.amount_cents, 0);

/** The lines the form starts from: the sale's correctable payments, as typed amounts. */
export function startingLines(payments: readonly SalePayment[], format: (cents: number) => string, newId: () => string): DraftLine[] {
  return payments.filter((payment) => !isLockedPayment(payment)).map((payment) => ({ id: newId(), choice: tenderKey(payment.method, payment.payment_scheme), amountText: format(payment.amount_cents) }));
}

export function judgeDraft(lines: readonly DraftLine[], context: DraftContext): DraftVerdict {
  const locked = context.payments.filter(isLockedPayment);
  const editable = context.payments.filter((payment) => !isLockedPayment(payment));
  const read = lines.map((line) => ({ line, input: context.parse(line.amountText), choice: context.choices.find((choice) => choice.key === line.choice) }));
  const unreadable = read.some(({ input, choice }) => input.kind !== 'amount' || input.cents <= 0 || !choice);
  const edited: NewPaymentLine[] = read.flatMap(({ input, choice }) =>
    input.kind === 'amount' && choice ? [{ method: choice.method, amount_cents: input.cents, ...(choice.payment_scheme ? { payment_scheme: choice.payment_scheme } : {}) }] : [],
  );
  const totalCents = sum(editable);
  const payments: NewPaymentLine[] = [...linesOf(locked), ...edited];
  const recorded = context.payments.map((payment, index) => ({ ...payment, id: String(index) }));
  const rule = unreadable ? null : checkPaymentCorrection(recorded, payments);
  const keyedCents = sum(edited.filter((line) => line.method === 'card'));
  const belowKeyedRefund = context.keyedRefundedCents > 0 && keyedCents < context.keyedRefundedCents;
  const cashCents = sum(payments.filter((line) => isPaymentMethod(line.method) && PAYMENT_METHOD_TRAITS[line.method].cashLimit));
  return {
    totalCents,
    remainderCents: totalCents - sum(edited),
    unreadable,
    rule,
    belowKeyedRefund,
    keyedRefundedCents: context.keyedRefundedCents,
    cashCents,
    cashLimitCents: context.cashLimitCents,
    aboveCashLimit: context.cashLimitCents !== null && cashCents > context.cashLimitCents,
    payments,
    ready: !unreadable && rule === null && !belowKeyedRefund,
  };
}

/** "Ajouter un moyen": a cash line holding what is left to spread (empty when nothing is). */
export function addedLine(remainderCents: number, format: (cents: number) => string, newId: () => string): DraftLine {
  return { id: newId(), choice: tenderKey('cash', null), amountText: remainderCents > 0 ? format(remainderCents) : '' };
}

/** A line may go while another stays. */
export const withoutLine = (lines: readonly DraftLine[], id: string): readonly DraftLine[] => (lines.length > 1 ? lines.filter((line) => line.id !== id) : lines);

// The tender lines of a ticket and the figures the panel shows, in integer minor units.

import { CURRENCIES, PAYMENT_METHOD_TRAITS, roundToCashStep, wireMethodOf, type CurrencyCode, type TillTender } from '@tarvo/caisse-core';

export interface PaymentLine {
  readonly id: string;
  readonly method: TillTender;
  /** The part of the sale this line pays. */
  readonly amountCents: number;
  /** For over-tender methods: what was handed over. */
  readonly receivedCents?: number;
  readonly scheme?: string | null;
  readonly instrumentCode?: string | null;
  readonly chequeNumber?: string | null;
  readonly stripePaymentIntentId?: string | null;
  readonly cardBrand?: string | null;
  readonly cardLast4?: string | null;
}

export const overTenderOf = (line: Pick<PaymentLine, 'method'>) => PAYMENT_METHOD_TRAITS[wireMethodOf(line.method)].overTender;
const givesChange = (line: PaymentLine) => overTenderOf(line) === 'change';
const sum = (values: readonly number[]) => values.reduce((total, value) => total + value, 0);

export interface PanelFigures {
  readonly dueCents: number;
  readonly paidCents: number;
  readonly remainingCents: number;
  readonly overpaidCents: number;
  readonly changeCents: number;
  readonly cashTakenCents: number;
  readonly cashHandedCents: number;
}

export function panelFigures(lines: readonly PaymentLine[], dueCents: number): PanelFigures {
  const paidCents = sum(lines.map((line) => line.amountCents));
  const cash = lines.filter((line) => line.method === 'cash');
  return {
    dueCents,
    paidCents,
    remainingCents: Math.max(0, dueCents - paidCents),
    overpaidCents: Math.max(0, paidCents - dueCents),
    changeCents: Math.max(0, sum(lines.filter(givesChange).map((line) => (line.receivedCents ?? line.amountCents) - line.amountCents))),
    cashTakenCents: sum(cash.map((line) => line.amountCents)),
    cashHandedCents: sum(cash.map((line) => line.receivedCents ?? line.amountCents)),
  };
}

/** An equal split of what remains: `taken` parts already have their line. */
export interface Split {
  readonly parts: number;
  readonly taken: number;
}

export const SPLIT_PARTS = { min: 2, max: 12 } as const;

/** The amount the next line takes: its equal share while a split is armed, else all that remains. */
export function nextShare(remainingCents: number, split: Split | null): number {
  if (!split) return remainingCents;
  return Math.ceil(remainingCents / (split.parts - split.taken));
}

/** One part more taken; after the last part the split disarms. */
export const afterPart = (split: Split | null): Split | null => (!split || split.taken + 1 >= split.parts ? null : { ...split, taken: split.taken + 1 });

export type AddRefusal = { readonly hint: 'overpaid'; readonly overpaidCents: number } | { readonly hint: 'nothing_due' };

export type AddResult = { readonly ok: true; readonly lines: readonly PaymentLine[]; readonly split: Split | null } | ({ readonly ok: false } & AddRefusal);

/** Adds a tender taken at once (cash, card keyed by hand): the split share or the whole remaining. */
export function addTender(lines: readonly PaymentLine[], dueCents: number, split: Split | null, tender: TillTender, id: string): AddResult {
  const figures = panelFigures(lines, dueCents);
  if (figures.remainingCents === 0) return figures.overpaidCents > 0 ? { ok: false, hint: 'overpaid', overpaidCents: figures.overpaidCents } : { ok: false, hint: 'nothing_due' };
  const amountCents = nextShare(figures.remainingCents, split);
  const line: PaymentLine = { id, method: tender, amountCents, ...(overTenderOf({ method: tender }) === 'none' ? {} : { receivedCents: amountCents }) };
  return { ok: true, lines: [...lines, line], split: afterPart(split) };
}

/**
 * A typed amount: on an over-tender line it is what was handed over, and the line pays at most
 * what the other lines leave; on any other line it is the amount itself.
 */
export function typeAmount(lines: readonly PaymentLine[], dueCents: number, id: string, typedCents: number): PaymentLine[] {
  const typed = Math.max(0, typedCents);
  const others = sum(lines.filter((line) => line.id !== id).map((line) => line.amountCents));
  return lines.map((line) => {
    if (line.id !== id) return line;
    if (overTenderOf(line) === 'none') return { ...line, amountCents: typed };
    return { ...line, receivedCents: typed, amountCents: Math.min(typed, Math.max(0, dueCents - others)) };
  });
}

/** When overpaid, the last line gives back the surplus (and goes when nothing is left of it). */
export function reduceLastLine(lines: readonly PaymentLine[], dueCents: number): PaymentLine[] {
  const { overpaidCents } = panelFigures(lines, dueCents);
  const last = lines.at(-1);
  if (!last || overpaidCents === 0 || last.method === 'terminal') return [...lines];
  const amountCents = last.amountCents - overpaidCents;
  if (amountCents <= 0) return lines.slice(0, -1);
  const receivedCents = last.receivedCents === undefined ? undefined : Math.max(amountCents, last.receivedCents);
  return [...lines.slice(0, -1), { ...last, amountCents, ...(receivedCents === undefined ? {} : { receivedCents }) }];
}

/** Trims cash lines from the last one back until the cash taken is the ceiling. */
export function trimCashTo(lines: readonly PaymentLine[], limitCents: number): PaymentLine[] {
  let excess = panelFigures(lines, 0).cashTakenCents - limitCents;
  const trimmed = [...lines];
  for (let index = trimmed.length - 1; index >= 0 && excess > 0; index -= 1) {
    const line = trimmed[index]!;
    if (line.method !== 'cash') continue;
    const cut = Math.min(excess, line.amountCents);
    excess -= cut;
    trimmed[index] = { ...line, amountCents: line.amountCents - cut, receivedCents: line.amountCents - cut };
  }
  return trimmed.filter((line) => line.method !== 'cash' || line.amountCents > 0);
}

export const KEYPAD_MAX_CENTS = 99_999_999;

export type KeypadKey = `${0 | 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8 | 9}` | '00' | 'back' | 'clear';

/** The keypad builds the targeted amount digit by digit; a fresh target starts from 0. */
export function pressKey(valueCents: number, key: KeypadKey, fresh: boolean): number {
  const start = fresh ? 0 : valueCents;
  if (key === 'clear') return 0;
  if (key === 'back') return Math.floor(start / 10);
  const next = Number(`${start}${key}`);
  return next > KEYPAD_MAX_CENTS ? start : next;
}

export interface WirePayment {
  method: string;
  amount_cents: number;
  payment_scheme?: string;
  received_cents?: number;
  cheque_number?: string;
  credit_note_code?: string;
  gift_card_code?: string;
  stripe_payment_intent_id?: string;
}

function wireOf(line: PaymentLine): WirePayment {
  const method = wireMethodOf(line.method);
  const reference = PAYMENT_METHOD_TRAITS[method].reference;
  return {
    method,
    amount_cents: line.amountCents,
    ...(line.scheme ? { payment_scheme: line.scheme } : {}),
    ...(overTenderOf(line) !== 'none' && line.receivedCents !== undefined && line.receivedCents > line.amountCents ? { received_cents: line.receivedCents } : {}),
    ...(reference === 'cheque_number' && line.chequeNumber ? { cheque_number: line.chequeNumber } : {}),
    ...(reference === 'credit_note_code' && line.instrumentCode ? { credit_note_code: line.instrumentCode } : {}),
    ...(reference === 'gift_card_code' && line.instrumentCode ? { gift_card_code: line.instrumentCode } : {}),
    ...(reference === 'stripe_pi' && line.stripePaymentIntentId ? { stripe_payment_intent_id: line.stripePaymentIntentId } : {}),
  };
}

/**
 * The payments sent with the sale, in order. Where cash is paid in steps above the cent, the cash
 * total is rounded to the step: the difference comes off the last cash line and a `cash_rounding`
 * line carries it, so the payments still add up to the sale.
 */
export function wirePayments(lines: readonly PaymentLine[], currency: CurrencyCode): WirePayment[] {
  const payments = lines.map(wireOf);
  const step = CURRENCIES[currency].cashRoundingStep;
  const cashTotal = sum(payments.filter((payment) => payment.method === 'cash').map((payment) => payment.amount_cents));
  if (step <= 1 || cashTotal === 0) return payments;
  const difference = cashTotal - roundToCashStep(cashTotal, currency);
  if (difference === 0) return payments;
  const last = payments.map((payment) => payment.method).lastIndexOf('cash');
  const cash = payments[last]!;
  const amount = cash.amount_cents - difference;
  const { received_cents: received, ...rest } = cash;
  payments[last] = { ...rest, amount_cents: amount, ...(received !== undefined && received > amount ? { received_cents: received } : {}) };
  return [...payments, { method: 'cash_rounding', amount_cents: difference }];
}

// A refund's legs as its corrections left them, which of them can move, and the checks of the form
// that moves money between cash and the external terminal.

import { correctionLanding, entryTime, MOVABLE_REFUND_METHODS, type JournalEntry, type MoneyInput, type MovableRefundMethod } from '@tarvo/caisse-core';

export interface RefundLegLine {
  readonly method: string;
  readonly amount_cents: number;
}

const LEG_CORRECTION_KINDS = new Set(['refund_payment_breakdown', 'settlement_regularisation']);
const oldestFirst = (a: JournalEntry, b: JournalEntry) => entryTime(a).localeCompare(entryTime(b)) || a.sequence_number - b.sequence_number;
const legsIn = (value: unknown): RefundLegLine[] | null =>
  Array.isArray(value) ? value.filter((leg): leg is RefundLegLine => typeof leg?.method === 'string' && Number.isInteger(leg?.amount_cents)) : null;

/** The refund's legs with its corrections in the loaded journal applied oldest first: each holds the whole list it left. */
export function currentLegsOf(refund: JournalEntry, entries: readonly JournalEntry[]): RefundLegLine[] {
  const corrections = entries
    .filter((entry) => entry.entry_type === 'correction' && entry.payload?.target === 'refund' && entry.payload.refund_entry_id === refund.id && LEG_CORRECTION_KINDS.has(entry.payload.correction_kind ?? ''))
    .sort(oldestFirst);
  return corrections.reduce((legs, correction) => legsIn(correction.payload.legs) ?? legs, legsIn(refund.payload?.settlement?.legs) ?? []);
}

/** The refund entry as its drawer shows it: its legs as they stand now. */
export function withCurrentLegs(refund: JournalEntry, entries: readonly JournalEntry[]): JournalEntry {
  return { ...refund, payload: { ...refund.payload, settlement: { ...refund.payload?.settlement, legs: currentLegsOf(refund, entries) } } };
}

export const isMovableLeg = (leg: RefundLegLine): leg is { method: MovableRefundMethod; amount_cents: number } => (MOVABLE_REFUND_METHODS as readonly string[]).includes(leg.method);

export type RefundCorrectionOffer = 'correct' | 'regularise' | 'locked' | null;

/**
 * A refund given back in an app is locked. Otherwise "Corriger" for a refund holder outside
 * training at the till whose open drawer paid it, while no closure counted it and a leg can move;
 * else "Régulariser" for an owner outside training.
 */
export function refundCorrectionOfferOf(
  refund: Pick<JournalEntry, 'act_session_status' | 'entry_closure' | 'entry_cash_session_id'>,
  legs: readonly RefundLegLine[],
  viewer: { readonly canRefund: boolean; readonly owner: boolean; readonly training: boolean; readonly currentSessionId: string | null },
): RefundCorrectionOffer {
  if (legs.some((leg) => leg.method === 'tender_manual')) return 'locked';
  if (!legs.some(isMovableLeg) || viewer.training) return null;
  const landing = correctionLanding({ open: refund.act_session_status === 'open', daySealed: Boolean(refund.entry_closure) });
  if (landing === 'in_place') return viewer.canRefund && refund.entry_cash_session_id != null && viewer.currentSessionId === refund.entry_cash_session_id ? 'correct' : null;
  return viewer.owner ? 'regularise' : null;
}

export interface LegDraftLine {
  readonly id: string;
  readonly method: MovableRefundMethod;
  readonly amountText: string;
}

export interface LegDraftVerdict {
  readonly totalCents: number;
  readonly remainderCents: number;
  readonly unreadable: boolean;
  /** A method on two lines. */
  readonly repeated: boolean;
  readonly unchanged: boolean;
  readonly next: readonly { method: MovableRefundMethod; amount_cents: number }[];
  readonly ready: boolean;
}

const keyOf = (legs: readonly RefundLegLine[]) => legs.map((leg) => `${leg.method}|${leg.amount_cents}`).sort().join('\n');

export function judgeLegDraft(lines: readonly LegDraftLine[], movable: readonly RefundLegLine[], parse: (text: string) => MoneyInput): LegDraftVerdict {
  const read = lines.map((line) => ({ line, input: parse(line.amountText) }));
  const unreadable = read.some(({ input }) => input.kind !== 'amount' || input.cents <= 0);
  const next = read.flatMap(({ line, input }) => (input.kind === 'amount' && input.cents > 0 ? [{ method: line.method, amount_cents: input.cents }] : []));
  const totalCents = movable.reduce((sum, leg) => sum + leg.amount_cents, 0);
  const remainderCents = totalCents - next.reduce((sum, leg) => sum + leg.amount_cents, 0);
  const repeated = new Set(lines.map((line) => line.method)).size < lines.length;
  const unchanged = !unreadable && keyOf(next) === keyOf(movable);
  return { totalCents, remainderCents, unreadable, repeated, unchanged, next, ready: !unreadable && !repeated && !unchanged && remainderCents === 0 };
}

/** A second line takes the method the first does not use, with what is left to spread. */
export function addedLegLine(lines: readonly LegDraftLine[], remainderCents: number, format: (cents: number) => string, newId: () => string): LegDraftLine | null {
  const free = MOVABLE_REFUND_METHODS.find((method) => !lines.some((line) => line.method === method));
  if (!free || lines.length >= MOVABLE_REFUND_METHODS.length) return null;
  return { id: newId(), method: free, amountText: remainderCents > 0 ? format(remainderCents) : '' };
}

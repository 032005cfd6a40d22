import type { CurrencyCode } from '../money/currencies.ts';
import { isCardRefundMode, type RefundMode, type RefundRemainderMode } from './refundModes.ts';
import { tradeInShare, type TradeInShareSource } from './tradeInShare.ts';

/** A card payment of the sale that can still be refunded on the card. */
export interface CardRefundSource {
  readonly pi_row_id: string;
  readonly refundable_cents: number;
  readonly created_at: string;
  readonly brand: string | null;
  readonly last4: string | null;
}

/** Card payments keyed on an external terminal. */
export interface KeyedCardRefund {
  readonly refundable_cents: number;
  readonly paid_cents: number;
  readonly refunded_cents: number;
}

/** An app tender of the sale refundable in the app, up to its cap. */
export interface TenderRefund {
  readonly method: 'app_payment';
  readonly payment_scheme: string;
  readonly refundable_cents: number;
}

export interface RefundTender {
  readonly method: 'app_payment';
  readonly payment_scheme: string;
}

/** A gift card or credit note spent on the sale; a blocked one cannot be restored and goes to the credit note. */
export interface RestoreSource {
  readonly stored_value_id: string;
  readonly kind: 'gift_card' | 'credit_note';
  readonly code_last4: string | null;
  readonly restorable_cents: number;
  readonly blocked_reason: string | null;
}

type RestoredInstrument = Pick<RestoreSource, 'stored_value_id' | 'kind' | 'code_last4'>;

/** One part of a refund, typed so that each can be labelled. */
export type RefundLeg =
  | ({ readonly leg: 'restore'; readonly amount_cents: number } & RestoredInstrument)
  | ({ readonly leg: 'restore_fallback'; readonly amount_cents: number; readonly reason: string } & RestoredInstrument)
  | { readonly leg: 'trade_in'; readonly amount_cents: number }
  | { readonly leg: 'card_back'; readonly amount_cents: number; readonly pi_row_id: string; readonly brand: string | null; readonly last4: string | null }
  | { readonly leg: 'card_manual'; readonly amount_cents: number }
  | { readonly leg: 'tender_manual'; readonly amount_cents: number; readonly method: 'app_payment'; readonly payment_scheme: string }
  | { readonly leg: 'cash_back'; readonly amount_cents: number }
  | { readonly leg: 'credit_note'; readonly amount_cents: number };

export type RefundLegKind = RefundLeg['leg'];

export interface RefundSettlementInput {
  readonly totalCents: number;
  readonly mode: RefundMode;
  /** Where what the card cannot take goes; without one such a rest fails the plan. */
  readonly remainderMode?: RefundRemainderMode | null;
  readonly currency: CurrencyCode;
  readonly restoreSources?: readonly RestoreSource[];
  readonly tradeInShareSource?: TradeInShareSource | null;
  readonly cardSources?: readonly CardRefundSource[];
  readonly keyedCardRefund?: KeyedCardRefund | null;
  readonly tenderRefunds?: readonly TenderRefund[];
  /** The app tender refunded by `tender_manual`. */
  readonly tender?: RefundTender | null;
  /** At most this much goes on the card (an exchange keeps the rest for the new articles). */
  readonly cardLimitCents?: number | null;
}

interface PlanFigures {
  readonly legs: readonly RefundLeg[];
  /** Restored on gift cards and credit notes. */
  readonly restoredCents: number;
  /** Blocked instruments' parts, going to the credit note. */
  readonly fallbackCents: number;
  readonly tradeInShareCents: number;
  /** On the card, the external terminal or the app. */
  readonly cardCents: number;
  /** Beyond the card: on the remainder mode, or still to place when the plan fails. */
  readonly remainderCents: number;
}

export type RefundSettlementFailure = 'card_unavailable' | 'remainder_required';

export type RefundSettlementPlan =
  | ({ readonly ok: true } & PlanFigures)
  | ({ readonly ok: false; readonly failure: RefundSettlementFailure } & PlanFigures);

function fault(message: string): never {
  throw new RangeError(`planRefundSettlement: ${message}`);
}

function requireAmount(name: string, value: number | null | undefined): void {
  if (!Number.isSafeInteger(value) || (value as number) < 0) fault(`${name} ${String(value)} is not a non-negative integer amount`);
}

function requireUnique(name: string, keys: readonly string[]): void {
  const seen = new Set<string>();
  for (const key of keys) {
    if (seen.has(key)) fault(`${name} ${key} is listed twice`);
    seen.add(key);
  }
}

function checkInput(input: RefundSettlementInput): void {
  requireAmount('total', input.totalCents);
  if (input.cardLimitCents !== undefined && input.cardLimitCents !== null) requireAmount('card limit', input.cardLimitCents);
  const restores = input.restoreSources ?? [];
  const cards = input.cardSources ?? [];
  const tenders = input.tenderRefunds ?? [];
  for (const source of restores) requireAmount(`restore cap of ${source.stored_value_id}`, source.restorable_cents);
  for (const source of cards) {
    requireAmount(`card cap of ${source.pi_row_id}`, source.refundable_cents);
    if (Number.isNaN(Date.parse(source.created_at))) fault(`card source ${source.pi_row_id} has an unreadable date ${JSON.stringify(source.created_at)}`);
  }
  if (input.keyedCardRefund) requireAmount('keyed card cap', input.keyedCardRefund.refundable_cents);
  for (const tender of tenders) requireAmount(`tender cap of ${tender.payment_scheme}`, tender.refundable_cents);
  requireUnique('restore source', restores.map((source) => source.stored_value_id));
  requireUnique('card source', cards.map((source) => source.pi_row_id));
  requireUnique('tender', tenders.map((tender) => `${tender.method}:${tender.payment_scheme}`));
}

/** Oldest payment first; payments of the same instant by row id. */
const byAge = (a: CardRefundSource, b: CardRefundSource): number =>
  Date.parse(a.created_at) - Date.parse(b.created_at) || (a.pi_row_id < b.pi_row_id ? -1 : a.pi_row_id > b.pi_row_id ? 1 : 0);

/** Up to `amount` on the instrument the card mode names. */
function cardLegs(input: RefundSettlementInput, amount: number): RefundLeg[] {
  if (amount === 0) return [];
  if (input.mode === 'card_manual') {
    const cap = input.keyedCardRefund?.refundable_cents ?? 0;
    return cap > 0 ? [{ leg: 'card_manual', amount_cents: Math.min(cap, amount) }] : [];
  }
  if (input.mode === 'tender_manual') {
    const tender = input.tender;
    const cap = tender ? (input.tenderRefunds ?? []).find((entry) => entry.method === tender.method && entry.payment_scheme === tender.payment_scheme)?.refundable_cents ?? 0 : 0;
    return tender && cap > 0 ? [{ leg: 'tender_manual', amount_cents: Math.min(cap, amount), method: tender.method, payment_scheme: tender.payment_scheme }] : [];
  }
  const legs: RefundLeg[] = [];
  let left = amount;
  for (const source of [...(input.cardSources ?? [])].sort(byAge)) {
    const take = Math.min(source.refundable_cents, left);
    if (take === 0) continue;
    legs.push({ leg: 'card_back', amount_cents: take, pi_row_id: source.pi_row_id, brand: source.brand, last4: source.last4 });
    left -= take;
  }
  return legs;
}

const sumOf = (legs: readonly RefundLeg[]): number => legs.reduce((total, leg) => total + leg.amount_cents, 0);

/**
 * How a refund goes back: spent gift cards and credit notes are restored first (restorable ones
 * before blocked ones, whose part goes to the credit note), then the trade-in's share, then the
 * rest on the chosen mode; a card mode takes what its instrument can, and what it cannot needs a
 * remainder mode.
 */
export function planRefundSettlement(input: RefundSettlementInput): RefundSettlementPlan {
  checkInput(input);
  const legs: RefundLeg[] = [];
  let rest = input.totalCents;
  const restores = input.restoreSources ?? [];
  for (const source of [...restores.filter((entry) => entry.blocked_reason === null), ...restores.filter((entry) => entry.blocked_reason !== null)]) {
    const take = Math.min(source.restorable_cents, rest);
    if (take === 0) continue;
    const instrument = { stored_value_id: source.stored_value_id, kind: source.kind, code_last4: source.code_last4 };
    legs.push(source.blocked_reason === null ? { leg: 'restore', amount_cents: take, ...instrument } : { leg: 'restore_fallback', amount_cents: take, reason: source.blocked_reason, ...instrument });
    rest -= take;
  }
  const restoredCents = sumOf(legs.filter((leg) => leg.leg === 'restore'));
  const fallbackCents = input.totalCents - rest - restoredCents;
  const tradeInShareCents = input.tradeInShareSource
    ? tradeInShare({ returnedCents: input.totalCents, baseCents: rest, source: input.tradeInShareSource, currency: input.currency })
    : 0;
  if (tradeInShareCents > 0) legs.push({ leg: 'trade_in', amount_cents: tradeInShareCents });
  rest -= tradeInShareCents;

  const figures = (cardCents: number, remainderCents: number): PlanFigures => ({ legs, restoredCents, fallbackCents, tradeInShareCents, cardCents, remainderCents });
  if (!isCardRefundMode(input.mode)) {
    if (rest > 0) legs.push({ leg: input.mode, amount_cents: rest });
    return { ok: true, ...figures(0, 0) };
  }
  const onCard = cardLegs(input, Math.min(rest, input.cardLimitCents ?? rest));
  legs.push(...onCard);
  const cardCents = sumOf(onCard);
  const remainderCents = rest - cardCents;
  if (rest > 0 && cardCents === 0) return { ok: false, failure: 'card_unavailable', ...figures(0, remainderCents) };
  if (remainderCents === 0) return { ok: true, ...figures(cardCents, 0) };
  if (!input.remainderMode) return { ok: false, failure: 'remainder_required', ...figures(cardCents, remainderCents) };
  legs.push({ leg: input.remainderMode, amount_cents: remainderCents });
  return { ok: true, ...figures(cardCents, remainderCents) };
}

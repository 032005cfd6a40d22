import { CURRENCIES, type CurrencyCode } from '../money/currencies.ts';
import { multiplyDivideRounded } from '../money/rounding.ts';

/** What becomes of a traded-in object when its share of a return is settled. */
export const TRADE_IN_OUTCOMES = ['avoir', 'give_back', 'money'] as const;
export type TradeInOutcome = (typeof TRADE_IN_OUTCOMES)[number];

/** An object of the origin sale's trade-in, with the outcomes still open to it. */
export interface TradeInReturnObject {
  readonly trade_in_id: string;
  readonly value_cents: number;
  readonly outcomes: readonly TradeInOutcome[];
  /** Why an outcome is no longer open (the object sold on, for instance). */
  readonly warning: string | null;
}

export interface TradeInOutcomeChoice {
  readonly trade_in_id: string;
  readonly outcome: TradeInOutcome;
}

/** Why an object asked back or paid back stays as credit instead. */
export type TradeInDegradedReason = 'replacement_sale' | 'partial_share' | 'outcome_unavailable' | (string & {});

export interface TradeInPart {
  readonly trade_in_id: string;
  readonly share_cents: number;
  readonly outcome: TradeInOutcome;
  /** What the register records for an object unwound: `given_back` or `money_refund` (paid in cash). */
  readonly record: 'given_back' | 'money_refund' | null;
}

export interface TradeInDegraded {
  readonly trade_in_id: string;
  readonly requested: TradeInOutcome;
  readonly reason: TradeInDegradedReason;
}

export interface TradeInUnwind {
  readonly parts: readonly TradeInPart[];
  /** Kept by the shop: goes to the credit note. */
  readonly creditCents: number;
  /** Given back or paid back. */
  readonly unwoundCents: number;
  /** Paid back in cash. */
  readonly moneyCents: number;
  readonly degraded: readonly TradeInDegraded[];
}

export interface TradeInUnwindInput {
  readonly shareCents: number;
  readonly objects: readonly TradeInReturnObject[];
  /** Chosen outcomes; an object without one stays as credit. */
  readonly choices: readonly TradeInOutcomeChoice[];
  /** A return that sells new articles settles the share as credit only. */
  readonly sellsNewArticles: boolean;
  readonly currency: CurrencyCode;
}

/** Each outcome names an object of the trade-in, and no object twice; an object left out stays as credit. */
export function tradeInOutcomesMatch(objects: readonly Pick<TradeInReturnObject, 'trade_in_id'>[], choices: readonly Pick<TradeInOutcomeChoice, 'trade_in_id'>[]): boolean {
  const ids = new Set(objects.map((object) => object.trade_in_id));
  const chosen = new Set(choices.map((choice) => choice.trade_in_id));
  return chosen.size === choices.length && [...chosen].every((id) => ids.has(id));
}

function fault(message: string): never {
  throw new RangeError(`unwindTradeIn: ${message}`);
}

function checkInput({ shareCents, objects, choices }: TradeInUnwindInput): void {
  const amounts = [shareCents, ...objects.map((object) => object.value_cents)];
  if (amounts.some((amount) => !Number.isSafeInteger(amount) || amount < 0)) fault(`amounts must be non-negative integers (${amounts.join(', ')})`);
  const ids = new Set(objects.map((object) => object.trade_in_id));
  if (ids.size !== objects.length) fault('an object is listed twice');
  if (!tradeInOutcomesMatch(objects, choices)) fault('outcomes do not match the objects');
  const total = objects.reduce((sum, object) => sum + object.value_cents, 0);
  if (shareCents > total) fault(`a share of ${shareCents} exceeds objects worth ${total}`);
}

/** The share over the objects by value, each rounded, never beyond what is left; the last takes the rest. */
function spread(shareCents: number, objects: readonly TradeInReturnObject[], currency: CurrencyCode): number[] {
  const step = CURRENCIES[currency].minorStep;
  const total = objects.reduce((sum, object) => sum + object.value_cents, 0);
  let left = shareCents;
  return objects.map((object, index) => {
    const part = index === objects.length - 1 ? left : Math.min(left, multiplyDivideRounded(shareCents, object.value_cents, total * step) * step);
    left -= part;
    return part;
  });
}

function degradation(object: TradeInReturnObject, requested: TradeInOutcome, part: number, sellsNewArticles: boolean): TradeInDegradedReason | null {
  if (requested === 'avoir') return null;
  if (sellsNewArticles) return 'replacement_sale';
  if (!object.outcomes.includes(requested)) return object.warning ?? 'outcome_unavailable';
  // An object goes back whole, for the whole of its value.
  if (requested === 'give_back' && part !== object.value_cents) return 'partial_share';
  return null;
}

/**
 * Settles a trade-in's share of a return object by object: kept as credit, given back (only for
 * its full value) or paid back in money. An outcome no longer open falls back to credit, with why.
 */
export function unwindTradeIn(input: TradeInUnwindInput): TradeInUnwind {
  checkInput(input);
  if (input.shareCents === 0) return { parts: [], creditCents: 0, unwoundCents: 0, moneyCents: 0, degraded: [] };
  const shares = spread(input.shareCents, input.objects, input.currency);
  const degraded: TradeInDegraded[] = [];
  const parts = input.objects.map((object, index): TradeInPart => {
    const share = shares[index]!;
    const requested = input.choices.find((choice) => choice.trade_in_id === object.trade_in_id)?.outcome ?? 'avoir';
    const reason = degradation(object, requested, share, input.sellsNewArticles);
    if (reason) degraded.push({ trade_in_id: object.trade_in_id, requested, reason });
    const outcome = reason ? 'avoir' : requested;
    const record = outcome === 'give_back' ? 'given_back' : outcome === 'money' ? 'money_refund' : null;
    return { trade_in_id: object.trade_in_id, share_cents: share, outcome, record };
  });
  const sumWhere = (outcomes: readonly TradeInOutcome[]) => parts.filter((part) => outcomes.includes(part.outcome)).reduce((sum, part) => sum + part.share_cents, 0);
  return { parts, creditCents: sumWhere(['avoir']), unwoundCents: sumWhere(['give_back', 'money']), moneyCents: sumWhere(['money']), degraded };
}

import { percentToMinorStep, roundToMinorStep, type CurrencyCode } from '../money/currencies.ts';
import { decimalOf } from '../money/rounding.ts';

export type DiscountPolicy = { readonly kind: 'none' } | { readonly kind: 'max_percent'; readonly percent: number } | { readonly kind: 'forbidden' };

/** An owner (or no known user) grants freely; others up to `discount_max_pct`, or not at all when it is null. */
export function discountPolicyOf(user: { readonly role?: string | null; readonly discount_max_pct?: number | null } | null | undefined): DiscountPolicy {
  if (!user || user.role === 'owner') return { kind: 'none' };
  const max = user.discount_max_pct;
  return max === null || max === undefined ? { kind: 'forbidden' } : { kind: 'max_percent', percent: max };
}

export function mayGrantDiscounts(user: { readonly role?: string | null; readonly discount_max_pct?: number | null } | null | undefined): boolean {
  return discountPolicyOf(user).kind !== 'forbidden';
}

const ceilingOf = (policy: DiscountPolicy): number | null =>
  policy.kind === 'max_percent' ? policy.percent : policy.kind === 'forbidden' ? 0 : null;

/** amount ÷ base × 100, for display (0 on a zero base). */
const percentShown = (amount: number, base: number): number => (base === 0 ? 0 : (amount / base) * 100);

export type ManualDiscountRefusalReason = 'invalid_input' | 'above_100_percent' | 'exceeds_total' | 'forbidden' | 'exceeds_cap';

export type ManualDiscountCheck =
  | { readonly ok: true; readonly amountCents: number; readonly percent: number; readonly baseTtcCents: number }
  | {
      readonly ok: false;
      readonly reason: ManualDiscountRefusalReason;
      readonly baseTtcCents: number;
      readonly requestedAmountCents: number;
      readonly requestedPercent: number;
      readonly capPercent: number | null;
      readonly capAmountCents: number | null;
    };

export interface DiscountRequest {
  readonly percent?: number | null;
  readonly amountCents?: number | null;
}

const given = (value: number | null | undefined): value is number => value !== undefined && value !== null && Number.isFinite(value);

/** Checks a discount typed by the cashier against the base and the user's ceiling. */
export function checkManualDiscount(input: DiscountRequest, base: number, policy: DiscountPolicy, currency: CurrencyCode): ManualDiscountCheck {
  const baseTtcCents = Math.max(0, roundToMinorStep(base, currency));
  const capPercent = ceilingOf(policy);
  const capAmountCents = capPercent === null ? null : percentToMinorStep(baseTtcCents, capPercent, currency);
  const hasPercent = given(input.percent);
  const hasAmount = given(input.amountCents);
  const refuse = (reason: ManualDiscountRefusalReason, requestedAmountCents = 0, requestedPercent = 0): ManualDiscountCheck => ({
    ok: false, reason, baseTtcCents, requestedAmountCents, requestedPercent, capPercent, capAmountCents,
  });
  if (hasPercent === hasAmount) return refuse('invalid_input');
  let requestedAmountCents: number;
  if (hasPercent) {
    const percent = input.percent as number;
    if (percent <= 0) return refuse('invalid_input', 0, percent);
    if (percent > 100) return refuse('above_100_percent', percentToMinorStep(baseTtcCents, percent, currency), percent);
    requestedAmountCents = percentToMinorStep(baseTtcCents, percent, currency);
  } else {
    requestedAmountCents = roundToMinorStep(input.amountCents as number, currency);
    if (requestedAmountCents <= 0) return refuse('invalid_input', requestedAmountCents);
  }
  // A percent input is judged on the amount it rounds to, so 10.004 % of 100,00 € is 10,00 €.
  const requestedPercent = percentShown(requestedAmountCents, baseTtcCents);
  if (requestedAmountCents > baseTtcCents) return refuse('exceeds_total', requestedAmountCents, requestedPercent);
  if (policy.kind === 'forbidden') return refuse('forbidden', requestedAmountCents, requestedPercent);
  if (capPercent !== null && exceedsCeiling(requestedAmountCents, baseTtcCents, capPercent)) {
    return refuse('exceeds_cap', requestedAmountCents, requestedPercent);
  }
  return { ok: true, amountCents: requestedAmountCents, percent: requestedPercent, baseTtcCents };
}

/** amount ÷ base × 100 > ceiling + 0.001, compared exactly. */
function exceedsCeiling(amount: number, base: number, ceiling: number): boolean {
  if (base === 0) return false;
  const { units, scale } = decimalOf(ceiling);
  // amount × 100 ÷ base > units ÷ scale + 1 ÷ 1000  ⇔  amount × 100 000 × scale > (1000 × units + scale) × base
  return BigInt(amount) * 100_000n * scale > (1000n * units + scale) * BigInt(base);
}

export type CeilingCheck =
  | { readonly ok: true }
  | {
      readonly ok: false;
      readonly reason: 'forbidden' | 'exceeds_cap';
      readonly grantedCents: number;
      readonly allowanceCents: number;
      readonly grantedPercent: number;
      readonly capPercent: number;
    };

/** A line whose unit price the cashier typed, beside the price its article has in the catalogue (null: none). */
export interface TypedPriceLine {
  readonly quantity: number;
  readonly unitTtcCents: number;
  readonly catalogueUnitTtcCents: number | null;
}

/**
 * What typed prices take off the catalogue: a price typed below the article's own is a reduction
 * the operator grants, as a line discount would be. A price typed above it, or on an article
 * without a catalogue price, takes nothing off.
 */
export const typedPriceReductionCents = (lines: readonly TypedPriceLine[]): number =>
  lines.reduce((sum, line) => sum + (line.catalogueUnitTtcCents === null ? 0 : Math.max(0, line.catalogueUnitTtcCents - line.unitTtcCents) * line.quantity), 0);

export interface CeilingInput {
  /** The ticket's gross at the prices charged. */
  readonly grossTtcCents: number;
  readonly totalDiscountCents: number;
  readonly totalLineDiscountCents: number;
  /** `typedPriceReductionCents` of the ticket's typed prices; the ceiling is taken on the gross they would have had. */
  readonly typedPriceReductionCents?: number;
}

/** The line discounts, typed prices and the manual discount of a whole ticket against the user's ceiling. */
export function checkDiscountCeiling(priced: CeilingInput, policy: DiscountPolicy, currency: CurrencyCode): CeilingCheck {
  if (policy.kind === 'none') return { ok: true };
  const typedCents = priced.typedPriceReductionCents ?? 0;
  const grantedCents = Math.max(0, priced.totalLineDiscountCents + priced.totalDiscountCents + typedCents);
  if (grantedCents === 0) return { ok: true };
  const capPercent = ceilingOf(policy) ?? 0;
  const catalogueGross = Math.max(0, priced.grossTtcCents + typedCents);
  const allowanceCents = percentToMinorStep(catalogueGross, capPercent, currency);
  const refusal = { grantedCents, allowanceCents, grantedPercent: percentShown(grantedCents, catalogueGross), capPercent };
  if (policy.kind === 'forbidden') return { ok: false, reason: 'forbidden', ...refusal };
  return grantedCents > allowanceCents ? { ok: false, reason: 'exceeds_cap', ...refusal } : { ok: true };
}

import { businessDayOf, rankPromoCodes, type PromoEligibility } from '@tarvo/caisse-core';
import { formatMoney, shopTimeZone } from '../money';
import type { AppliedPromoCode } from '../till/ticket/ticket-state.ts';
import type { PromoCode } from './promo-codes.api.ts';

/** What the ticket keeps of a code it applies. */
export const appliedPromoOf = (code: PromoCode): AppliedPromoCode => ({
  id: code.id,
  code: code.code,
  discountPercent: code.discount_percent,
  discountCents: code.discount_cents,
  minCartCents: code.min_cart_cents,
});

export interface PromoChoice {
  code: PromoCode;
  eligibility: PromoEligibility;
}

/** The menu of the till: the offered codes on the shop's day for the cart's gross, eligible ones first. */
export function promoChoices(codes: readonly PromoCode[], cartGrossCents: number, now: Date = new Date()): PromoChoice[] {
  return rankPromoCodes(codes, businessDayOf(now, shopTimeZone()), cartGrossCents);
}

/** Why a listed code cannot be applied, as a translation key and its values. */
export function ineligibleText(eligibility: PromoEligibility): { key: string; values?: Record<string, string> } | null {
  if (eligibility.eligible) return null;
  if (eligibility.reason === 'below_minimum_cart') {
    return { key: 'ticket.promo_reason_below_minimum_cart', values: { min: formatMoney(eligibility.minCartCents), missing: formatMoney(eligibility.shortfallCents) } };
  }
  return { key: `ticket.promo_reason_${eligibility.reason}` };
}

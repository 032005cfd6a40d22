// A sale's promo code: the till names it, the service reads its terms from its own record and
// checks it on the shop's day against the cart, then counts the use in the sale's transaction.

import { businessDayOf, PROMO_REFUSAL_CODES, promoEligibility, type Reduction } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { shopTimeZone } from '../priceRules/shop-clock.ts';
import { findPromoCode, recordPromoUse, type PromoCodeRow, type PromoUse } from './promo-codes.ts';

interface WireAdjustment {
  kind: string;
  promo_code_id?: string;
}

export const promoAdjustmentOf = (adjustments: readonly WireAdjustment[] | undefined) => adjustments?.find((adjustment) => adjustment.kind === 'promo_code') ?? null;

/** The code a sale names, from the shop's own records; null when it takes none. */
export function salePromoOf(db: Db, establishmentId: string, adjustments: readonly WireAdjustment[] | undefined): PromoCodeRow | null {
  const wire = promoAdjustmentOf(adjustments);
  return wire ? findPromoCode(db, establishmentId, wire.promo_code_id!) : null;
}

/** The code must be valid on the shop's day, have a use left and the cart's gross must reach its minimum. */
export function checkSalePromo(db: Db, establishmentId: string, code: PromoCodeRow | null, cartGrossCents: number, now: Date): void {
  if (!code) return;
  const eligibility = promoEligibility(code, businessDayOf(now, shopTimeZone(db, establishmentId)), cartGrossCents);
  if (!eligibility.eligible) throw new ApiError(409, PROMO_REFUSAL_CODES[eligibility.reason], code.id);
}

/** The reduction a code gives, from its record: the till's figure is never read. */
export const promoReductionOf = (code: PromoCodeRow): Reduction => ({
  kind: 'promo_code',
  percent: code.discount_percent,
  amountCents: code.discount_cents,
  label: code.code,
});

export function recordSalePromo(db: Db, code: PromoCodeRow | null, use: Omit<PromoUse, 'promoCodeId'>): void {
  if (code) recordPromoUse(db, { ...use, promoCodeId: code.id });
}

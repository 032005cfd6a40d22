import { z } from 'zod';
import { codedDay } from '../schemas/fields.ts';

// A promo code is never edited: it is created, archived and unarchived. Its status on a day and
// whether a cart may take it are read the same way by the till and by the service at sale time.

export const PROMO_CODE_NAME_MAX = 40;
const NAME = new RegExp(`^[A-Z0-9-]{1,${PROMO_CODE_NAME_MAX}}$`);

/** A name as the owner types it: accents dropped, upper case, only A-Z, 0-9 and "-", spaces and "_" runs as one "-". */
export function normalisePromoCodeName(text: string): string {
  return text
    .normalize('NFD')
    .replace(/\p{M}/gu, '')
    .toUpperCase()
    .replace(/[^A-Z0-9 _-]/g, '')
    .trim()
    .replace(/[ _]+/g, '-');
}

export const isValidPromoCodeName = (name: string): boolean => NAME.test(name);

export type PromoCodeStatus = 'archived' | 'upcoming' | 'expired' | 'exhausted' | 'active';

/** What an owner creates a code with, as the till sends it. */
export interface PromoCodeDraft {
  code: string;
  description: string | null;
  discount_percent: number | null;
  discount_cents: number | null;
  min_cart_cents: number | null;
  max_uses: number | null;
  valid_from: string;
  valid_until: string;
}

/** A code as the service answers it. */
export interface PromoCodeRecord extends PromoCodeDraft {
  id: string;
  archived_at: string | null;
  uses_count: number;
  created_by: string;
  created_at: string;
}

/** What the status and the eligibility read of a code. */
export interface PromoCodeTerms {
  readonly archived_at: string | null;
  readonly valid_from: string;
  readonly valid_until: string;
  readonly max_uses: number | null;
  readonly uses_count: number;
  readonly min_cart_cents: number | null;
}

/** The status of a code on a shop day (`YYYY-MM-DD`); the days compare as text. */
export function promoCodeStatus(code: Omit<PromoCodeTerms, 'min_cart_cents'>, day: string): PromoCodeStatus {
  if (code.archived_at !== null) return 'archived';
  if (day < code.valid_from) return 'upcoming';
  if (day > code.valid_until) return 'expired';
  if (code.max_uses !== null && code.uses_count >= code.max_uses) return 'exhausted';
  return 'active';
}

export type PromoIneligibility = 'archived' | 'not_yet_valid' | 'expired' | 'max_uses_reached' | 'below_minimum_cart';

export type PromoEligibility =
  | { readonly eligible: true }
  | { readonly eligible: false; readonly reason: Exclude<PromoIneligibility, 'below_minimum_cart'> }
  | { readonly eligible: false; readonly reason: 'below_minimum_cart'; readonly minCartCents: number; readonly shortfallCents: number };

const REASON_OF_STATUS = { archived: 'archived', upcoming: 'not_yet_valid', expired: 'expired', exhausted: 'max_uses_reached' } as const;

/** Whether a cart of this gross may take the code today, else why not (with the shortfall below its minimum). */
export function promoEligibility(code: PromoCodeTerms, day: string, cartGrossCents: number): PromoEligibility {
  const status = promoCodeStatus(code, day);
  if (status !== 'active') return { eligible: false, reason: REASON_OF_STATUS[status] };
  if (code.min_cart_cents !== null && code.min_cart_cents > cartGrossCents) {
    return { eligible: false, reason: 'below_minimum_cart', minCartCents: code.min_cart_cents, shortfallCents: code.min_cart_cents - cartGrossCents };
  }
  return { eligible: true };
}

/** The codes with their eligibility, eligible ones first, each group in its given order. */
export function rankPromoCodes<T extends PromoCodeTerms>(codes: readonly T[], day: string, cartGrossCents: number): { code: T; eligibility: PromoEligibility }[] {
  const read = codes.map((code) => ({ code, eligibility: promoEligibility(code, day, cartGrossCents) }));
  return [...read.filter((entry) => entry.eligibility.eligible), ...read.filter((entry) => !entry.eligibility.eligible)];
}

/** The code the service refuses a sale's promo code with, by the reason it is not eligible. */
export const PROMO_REFUSAL_CODES: Readonly<Record<PromoIneligibility, string>> = {
  archived: 'PROMO_CODE_ARCHIVED',
  not_yet_valid: 'PROMO_CODE_NOT_YET_VALID',
  expired: 'PROMO_CODE_EXPIRED',
  max_uses_reached: 'PROMO_CODE_MAX_USES_REACHED',
  below_minimum_cart: 'PROMO_CODE_BELOW_MINIMUM_CART',
};

export const PROMO_CODE_FILTERS = ['active', 'archived', 'all'] as const;
export type PromoCodeFilter = (typeof PROMO_CODE_FILTERS)[number];

const INVALID = 'INVALID_PROMO_CODE';
const positiveInt = z.number({ error: INVALID }).int({ error: INVALID }).positive({ error: INVALID });

/** A new code as the owner sends it: exactly one discount, valid days in order. */
export const promoCodeInputSchema = z
  .object({
    code: z.string({ error: INVALID }).regex(NAME, { error: INVALID }),
    description: z.string({ error: INVALID }).max(200, { error: INVALID }).nullish(),
    discount_percent: z.number({ error: INVALID }).positive({ error: INVALID }).max(100, { error: INVALID }).nullish(),
    discount_cents: positiveInt.nullish(),
    min_cart_cents: positiveInt.nullish(),
    max_uses: positiveInt.nullish(),
    valid_from: codedDay(INVALID),
    valid_until: codedDay(INVALID),
  })
  .superRefine((input, context) => {
    if ((input.discount_percent == null) === (input.discount_cents == null)) {
      context.addIssue({ code: 'custom', message: INVALID, path: ['discount_percent'] });
    }
    if (input.valid_until < input.valid_from) context.addIssue({ code: 'custom', message: INVALID, path: ['valid_until'] });
  });
export type PromoCodeInput = z.infer<typeof promoCodeInputSchema>;

/** What a cash session's drawer should hold, term by term, as the service computes it. */
export interface ExpectedCash {
  expected_cash_cents: number;
  opening_float_cents: number;
  cash_sales_cents: number;
  cash_refunds_cents: number;
  cash_in_cents: number;
  cash_out_cents: number;
  bank_deposits_cents: number;
  card_expected_cents: number;
  card_sales_cents: number;
  card_tarvo_cents: number;
  card_refunds_cents: number;
}

/** Why a counted drawer differs from what it should hold, in the order they are offered. */
export const VARIANCE_REASONS = ['miscount', 'change_error', 'unrecorded_sale', 'unrecorded_movement', 'theft', 'other'] as const;
export type VarianceReason = (typeof VARIANCE_REASONS)[number];
export const VARIANCE_COMMENT_MAX = 500;

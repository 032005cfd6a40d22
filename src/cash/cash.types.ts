/** What the drawer should hold, term by term (GET `/sessions/{id}/expected-cash`, or inside the current session). */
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

export interface CashSession {
  id: string;
  number: number;
  status: 'open' | 'closed';
  opened_at: string;
  opening_float_cents: number;
  closed_at?: string | null;
  counted_cash_cents?: number | null;
  expected_cash_cents?: number | null;
  variance_cents?: number | null;
  variance_reason?: VarianceReason | null;
  card_expected_cents?: number | null;
  card_counted_cents?: number | null;
}

/** GET `/sessions/current`. */
export interface CurrentSession {
  session: CashSession | null;
  expected_cash: ExpectedCash | null;
  blind_count: boolean;
  stale: boolean;
  day_sealed: boolean;
  variance_reason_threshold_cents?: number;
  card_check_due: boolean;
}

export interface OpeningReference {
  source: 'none' | 'hidden' | 'setting' | 'last_closing';
  reference_cents: number | null;
}

export interface CashSettings {
  default_float_cents: number;
  blind_count_enabled: boolean;
  cash_variance_reason_threshold_cents: number;
}

export const VARIANCE_REASONS = ['miscount', 'change_error', 'unrecorded_sale', 'unrecorded_movement', 'theft', 'other'] as const;
export type VarianceReason = (typeof VARIANCE_REASONS)[number];
export const VARIANCE_COMMENT_MAX = 500;

import type { ExpectedCash, VarianceReason } from '@tarvo/caisse-core';

export type { ExpectedCash, VarianceReason } from '@tarvo/caisse-core';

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

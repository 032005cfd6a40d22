/** The shapes the service answers about closures: previews, list rows, reports and the schedule. */
export const CLOSURE_SCOPES = ['daily', 'monthly', 'yearly'] as const;
export type ClosureScope = (typeof CLOSURE_SCOPES)[number];

export interface ClosurePerson {
  id: string;
  first_name: string;
  last_name: string;
  avatar_hue: number | null;
}

export interface VatRateRow {
  vat_rate: number;
  vat_scheme?: 'margin';
  vat_treatment?: string;
  ht_cents: number;
  vat_cents: number;
  ttc_cents: number;
}

export interface CautionKept {
  total_cents: number;
  indemnite_cents: number;
  complement_prix_cents: number;
}

export interface ClosurePreview {
  closure_number: number;
  entries_covered: number;
  ticket_count: number;
  refund_count: number;
  open_session_count: number;
  gross_sales_ttc_cents: number;
  refunds_ttc_cents: number;
  net_ttc_cents: number;
  eco_part_ttc_cents: number;
  perpetual_total_ttc_cents: number;
  vat_by_rate: VatRateRow[];
  vat_regularisation: { vat_cents: number; exempt_ttc_cents: number } | null;
  caution_kept: CautionKept;
  settlements: { method: string; amount_cents: number }[];
  scheme_breakdown: Record<string, number>;
}

export interface ClosureRow {
  id: string;
  closure_number: number;
  period_type: ClosureScope;
  business_date: string;
  ticket_count: number;
  closed_by: ClosurePerson | null;
  closed_at: string;
  ht_cents: number;
  vat_cents: number;
  net_ttc_cents: number;
}

export interface ClosureList {
  rows: ClosureRow[];
  closers: ClosurePerson[];
  has_automatic: boolean;
  truncated: boolean;
}

export interface ReportSettlement {
  method: string;
  amount_cents: number;
  count: number | null;
  schemes: { payment_scheme: string; amount_cents: number; count: number | null }[];
}

export interface ReportTicket {
  entry_id: string;
  sale_id: string | null;
  receipt_number: string;
  occurred_at: string;
  kind: string;
  customer_name: string | null;
  operator: ClosurePerson | null;
  terminal_is_system: boolean;
  settlements: { method: string; amount_cents: number }[];
  scheme_breakdown: Record<string, number> | null;
  total_ttc_cents: number;
}

export interface ReportDrawer {
  cash_session_id: string;
  terminal_label: string;
  status: 'open' | 'closed';
  opened_at: string;
  opened_by: ClosurePerson | null;
  closed_at: string | null;
  closed_by: ClosurePerson | null;
  opening_float_cents: number;
  movements_cents: number;
  expected_cash_cents: number;
  counted_cash_cents: number | null;
  variance_cents: number | null;
  variance_reason: string | null;
}

export interface ReportDetail {
  deposits_ttc_cents: number;
  discounts_ttc_cents: number;
  cash_gap_cents: number | null;
  by_terminal: { terminal_id: string; is_system: boolean; label: string; ticket_count: number; net_ttc_cents: number }[];
  drawers: ReportDrawer[];
  by_operator: { operator: ClosurePerson | null; ticket_count: number; net_ttc_cents: number; settlements: { method: string; amount_cents: number }[] }[];
  tickets: ReportTicket[];
}

export interface ClosureReport {
  period_type: ClosureScope;
  business_date: string;
  sealed: boolean;
  closed_by: ClosurePerson | null;
  closed_at: string | null;
  period_start: string;
  period_end: string;
  previous_closure_number: number | null;
  next_closure_number: number | null;
  figures: {
    net_ttc_cents: number;
    ht_cents: number;
    vat_cents: number;
    ticket_count: number;
    average_ticket_ttc_cents: number | null;
    refunds_ttc_cents: number;
    refund_count: number;
    gross_sales_ttc_cents: number;
    eco_part_ttc_cents: number;
    stored_value_issued_cents: number;
    exempt_turnover: { vat_treatment: string; ht_cents: number }[];
    vat_by_rate: VatRateRow[];
  };
  settlements: ReportSettlement[];
  settlement_regularisation: { closure_numbers: number[]; settlements: { method: string; amount_cents: number }[] } | null;
  vat_regularisation: { vat_cents: number; exempt_ttc_cents: number } | null;
  caution_kept: CautionKept;
  detail: ReportDetail | null;
  inner_closures: { closure_number: number; business_date: string; ticket_count: number; net_ttc_cents: number }[];
  seal: { entries_covered: number; perpetual_previous_ttc_cents: number; perpetual_total_ttc_cents: number; entry_hash: string } | null;
}

export interface ClosureSchedule {
  closing_hour: number;
  fiscal_year_start_month: number;
  auto_daily_close: boolean;
}

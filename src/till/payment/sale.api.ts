import { callService } from '../../services/remote-call.ts';

export interface PrecheckVerdict {
  missing_ids: string[];
  archived: string[];
  archived_variants: string[];
  not_for_sale: string[];
  unrated: string[];
  short: { product_id: string; variant_id: string | null; available: number }[];
  variant_required: string[];
  price_faults: { line_index: number; expected_unit_ttc_cents: number; expected_rule_label: string | null }[];
  pack_faults: { pack_index: number }[];
}

export interface RecordedSale {
  id: string;
  receipt_number: string;
  total_ht_cents: number;
  total_vat_cents: number;
  total_ttc_cents: number;
  lines: { product_name: string; quantity: number; unit_ttc_cents: number; line_ttc_cents: number }[];
  day_sale_ordinal: number | null;
}

export const precheckSale = (body: object) => callService<PrecheckVerdict>('/sales/precheck', { body });

export const submitSale = (body: object) => callService<RecordedSale>('/sales', { body, timeoutMs: 30_000 });

/** Only the verdicts this service gives today block; every list empty lets the sale go on. */
export const verdictPasses = (verdict: PrecheckVerdict) => Object.values(verdict).every((entries) => !Array.isArray(entries) || entries.length === 0);

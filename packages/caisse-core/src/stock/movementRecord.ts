// A stock movement as the service hands it out (the journal, one movement, an article's history).

import type { MovementDirection, MovementSource } from './reasons.ts';

export interface StockMovementRecord {
  id: string;
  product_id: string;
  product_name: string;
  variant_id: string | null;
  variant_label: string | null;
  /** Signed: positive entered stock, negative left it. */
  quantity_delta: number;
  direction: MovementDirection;
  reason: string;
  source: MovementSource;
  /** Null when the movement started the counting. */
  stock_before: number | null;
  stock_after: number;
  opened_tracking: boolean;
  comment: string | null;
  unit_cost_cents: number | null;
  beneficiary_customer_id: string | null;
  given_unit_value_ttc_cents: number | null;
  best_before: string | null;
  operator_user_id: string | null;
  operator_name: string | null;
  terminal_id: string | null;
  reverses_id: string | null;
  reversed_by_id: string | null;
  created_at: string;
  /** Signed quantity times the purchase cost (HT): what the movement is worth in stock. */
  value_cents: number;
  document_expected: boolean;
  documents_count: number;
  pending_document: boolean;
  can_reverse: boolean;
  can_reverse_tracked_units: boolean;
}

/** Quotes and repairs whose reserved articles a recorded exit made short. */
export interface ImpactedRecords {
  impacted_quotes: { quote_id: string; number: string; quantity: number }[];
  impacted_repairs: { work_order_id: string; number: string; quantity: number }[];
}

export interface StockDocumentRecord {
  id: string;
  owner_kind: string;
  owner_id: string;
  file_name: string;
  content_type: string;
  size_bytes: number;
  created_at: string;
  detached_at: string | null;
}

/** Cartons of one best-before date still on the shelf. */
export interface DatedLot {
  date: string;
  count: number;
}

// The counter figures beyond the sale totals: the packs sold, the price rules that priced lines,
// what the drawer paid out as charges, and the profitability they leave. Each reads only sealed
// entries, or the sale rows behind a sealed sale entry.

import { splitTtc, type CurrencyCode } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import type { StatsWindow } from './sealed-sales.ts';

const SEALED_SALES = `SELECT e.sale_id FROM journal_entries e
  WHERE e.establishment_id = @shop AND e.entry_type = 'sale' AND e.occurred_at >= @from AND e.occurred_at <= @to`;

const bindingsOf = (shopId: string, window: StatsWindow) => ({ shop: shopId, from: window.from, to: window.to });

/** The packs the window's sales sold, by pack article, the best-selling first; their HT is their components'. */
export function topPacksOf(db: Db, shopId: string, window: StatsWindow) {
  const packs = db
    .prepare(
      `SELECT p.pack_product_id AS key, max(p.pack_name) AS label, sum(p.quantity) AS quantity, sum(p.total_ttc_cents) AS ttc_cents
         FROM sale_packs p WHERE p.sale_id IN (${SEALED_SALES})
        GROUP BY p.pack_product_id ORDER BY ttc_cents DESC, label`,
    )
    .all(bindingsOf(shopId, window)) as { key: string; label: string; quantity: number; ttc_cents: number }[];
  const components = db
    .prepare(
      `SELECT p.pack_product_id AS key, l.line_ttc_cents, l.vat_rate, s.currency FROM sale_packs p
         JOIN sale_lines l ON l.sale_pack_id = p.id JOIN (SELECT e.sale_id, json_extract(e.payload, '$.currency') AS currency FROM journal_entries e
           WHERE e.establishment_id = @shop AND e.entry_type = 'sale' AND e.occurred_at >= @from AND e.occurred_at <= @to) s ON s.sale_id = p.sale_id`,
    )
    .all(bindingsOf(shopId, window)) as { key: string; line_ttc_cents: number; vat_rate: number; currency: string }[];
  return packs.map((pack) => ({
    ...pack,
    ht_cents: components.filter((line) => line.key === pack.key).reduce((total, line) => total + splitTtc(line.line_ttc_cents, line.vat_rate, line.currency as CurrencyCode).htCents, 0),
  }));
}

/**
 * The price rules that priced the window's lines, by rule as it was named on the sale: how many
 * lines, and what they took off the list price (a line without its list price counts no amount).
 */
export function priceRulesOf(db: Db, shopId: string, window: StatsWindow) {
  return db
    .prepare(
      `SELECT v.rule_id AS key, max(l.price_rule_label) AS label, count(*) AS line_count,
              sum(CASE WHEN l.list_unit_ttc_cents IS NULL THEN 0 ELSE (l.list_unit_ttc_cents - l.unit_ttc_cents) * l.quantity END) AS discount_ttc_cents
         FROM sale_lines l LEFT JOIN price_rule_versions v ON v.id = l.price_rule_version_id
        WHERE l.price_rule_version_id IS NOT NULL AND l.sale_id IN (${SEALED_SALES})
        GROUP BY coalesce(v.rule_id, l.price_rule_version_id) ORDER BY discount_ttc_cents DESC, label`,
    )
    .all(bindingsOf(shopId, window)) as { key: string | null; label: string; line_count: number; discount_ttc_cents: number }[];
}

/**
 * What the drawers paid out over the window as charges: sealed movements out (a rental deposit
 * given back is no charge), net of their cancellations and of the regularisations sealed since.
 */
export function chargesOf(db: Db, shopId: string, window: StatsWindow): number {
  const { moved } = db
    .prepare(
      `SELECT coalesce(sum(CASE WHEN json_extract(payload, '$.reverses_movement_id') IS NULL THEN 1 ELSE -1 END * json_extract(payload, '$.amount_cents')), 0) AS moved
         FROM journal_entries WHERE establishment_id = @shop AND entry_type = 'cash_movement' AND occurred_at >= @from AND occurred_at <= @to
          AND json_extract(payload, '$.direction') = 'out' AND json_extract(payload, '$.category') <> 'caution'`,
    )
    .get(bindingsOf(shopId, window)) as { moved: number };
  const { corrected } = db
    .prepare(
      `SELECT coalesce(sum(json_extract(e.payload, '$.amount_cents') - json_extract(e.payload, '$.previous_amount_cents')), 0) AS corrected
         FROM journal_entries e JOIN cash_movements m ON m.id = json_extract(e.payload, '$.movement_id') AND m.establishment_id = e.establishment_id
        WHERE e.establishment_id = @shop AND e.entry_type = 'correction' AND e.occurred_at >= @from AND e.occurred_at <= @to
          AND json_extract(e.payload, '$.correction_kind') = 'cash_movement_regularisation' AND m.direction = 'out' AND m.category <> 'caution'`,
    )
    .get(bindingsOf(shopId, window)) as { corrected: number };
  return moved + corrected;
}

/** The margin, what the goods whose cost is known cost, the charges outside the margin and the margin left after them. */
export function profitabilityOf(margin: { margin_ht_cents: number; covered_ht_cents: number }, chargesCents: number) {
  return {
    margin_ht_cents: margin.margin_ht_cents,
    purchase_costs_ht_cents: margin.covered_ht_cents - margin.margin_ht_cents,
    charges_outside_margin_cents: chargesCents,
    net_margin_ht_cents: margin.margin_ht_cents - chargesCents,
  };
}

// A sealed sale's or refund's revenue by account: each of its sealed rates is spread over the
// accounts of the lines sold at that rate, in proportion to what those lines took, so the parts
// of a rate always add up to the rate's sealed amounts. The lines' articles tell the shelf (a
// sealed entry does not carry it); a line without a shelf is booked on the default account.

import { isVatTreatment, type VatTreatment } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import type { SealedEntry } from '../journal/chain.ts';
import { chosenAccounts, exemptKeyOf, readSettings, RENTAL_KEY, STORED_VALUE_KEY, suggestedAccounts } from './chart.ts';

interface SealedRate {
  vat_rate: number;
  vat_scheme?: 'margin';
  ht_cents: number;
  vat_cents: number;
  ttc_cents: number;
}

export interface SealedFigures {
  total_ttc_cents: number;
  by_rate: SealedRate[];
  vat_treatment?: string;
  lines?: { sale_line_id?: string; vat_rate: number; amount_cents?: number }[];
}

export interface RevenuePart {
  account: string;
  vat_rate: number;
  vat_scheme: 'margin' | null;
  vat_treatment: VatTreatment | null;
  ht_cents: number;
  ttc_cents: number;
  unclassified: boolean;
  refund: boolean;
}

interface LineWeight {
  vat_rate: number;
  weight: number;
  /** The category key of the chart, or null for a line without a shelf. */
  key: string | null;
}

interface LineArticle {
  vat_rate: number;
  amount: number;
  stored_value: number;
  category_code: string | null;
  for_sale: number | null;
  for_rental: number | null;
}

const keyOf = (line: LineArticle): string | null =>
  line.stored_value === 1 ? STORED_VALUE_KEY : line.for_rental === 1 && line.for_sale === 0 ? RENTAL_KEY : line.category_code;

const ARTICLE = 'l.vat_rate, l.stored_value, p.category_code, p.for_sale, p.for_rental FROM sale_lines l LEFT JOIN products p ON p.id = l.product_id AND p.establishment_id = ?';

/** What the accounts of a shop are, read once for a period. */
export function accountBookOf(db: Db, shopId: string) {
  const suggested = suggestedAccounts(db, shopId);
  const chosen = chosenAccounts(db, shopId, 'category');
  const exempt = chosenAccounts(db, shopId, 'exempt_revenue');
  const { default_revenue_account: fallback } = readSettings(db, shopId);
  const saleLines = db.prepare(`SELECT l.line_ttc_cents AS amount, ${ARTICLE} JOIN sales s ON s.id = l.sale_id WHERE s.id = ? AND s.establishment_id = ? ORDER BY l.position`);
  const refundedLine = db.prepare(`SELECT 0 AS amount, ${ARTICLE} JOIN sales s ON s.id = l.sale_id WHERE l.id = ? AND s.establishment_id = ?`);

  function weightsOf(entry: SealedEntry, figures: SealedFigures): LineWeight[] {
    if (entry.entry_type === 'sale') {
      const lines = entry.sale_id ? (saleLines.all(shopId, entry.sale_id, shopId) as LineArticle[]) : [];
      return lines.map((line) => ({ vat_rate: line.vat_rate, weight: Math.abs(line.amount), key: keyOf(line) }));
    }
    return (figures.lines ?? []).map((line) => {
      const article = line.sale_line_id ? (refundedLine.get(shopId, line.sale_line_id, shopId) as LineArticle | undefined) : undefined;
      return { vat_rate: line.vat_rate, weight: Math.abs(line.amount_cents ?? 0), key: article ? keyOf(article) : null };
    });
  }

  const accountOf = (key: string | null, treatment: VatTreatment | null, rate: number): { account: string; unclassified: boolean } => {
    const exemptAccount = treatment ? exempt.get(exemptKeyOf(treatment, rate))?.account : undefined;
    if (exemptAccount) return { account: exemptAccount, unclassified: false };
    if (key === null || !suggested.has(key)) return { account: fallback, unclassified: true };
    return { account: chosen.get(key)?.account ?? suggested.get(key)!, unclassified: false };
  };

  /** The entry's revenue parts, rate by rate. */
  return function revenuePartsOf(entry: SealedEntry): RevenuePart[] {
    const figures = JSON.parse(entry.payload) as SealedFigures;
    const treatment = isVatTreatment(figures.vat_treatment) && figures.vat_treatment !== 'standard' ? figures.vat_treatment : null;
    const weights = weightsOf(entry, figures);
    return figures.by_rate.flatMap((rate) => {
      const shares = new Map<string | null, number>();
      for (const line of weights) if (line.vat_rate === rate.vat_rate) shares.set(line.key, (shares.get(line.key) ?? 0) + line.weight);
      const keys = [...shares].filter(([, weight]) => weight > 0);
      const spread = keys.length > 0 ? keys : ([[null, 1]] as [string | null, number][]);
      const ttc = split(rate.ttc_cents, spread.map(([, weight]) => weight));
      const ht = split(rate.ht_cents, spread.map(([, weight]) => weight));
      return spread.map(([key], index) => ({
        ...accountOf(key, treatment, rate.vat_rate),
        vat_rate: rate.vat_rate,
        vat_scheme: rate.vat_scheme === 'margin' ? ('margin' as const) : null,
        vat_treatment: treatment,
        ht_cents: ht[index]!,
        ttc_cents: ttc[index]!,
        refund: figures.total_ttc_cents < 0,
      }));
    });
  };
}

/** Splits a signed amount by weights; what rounding leaves goes to the heaviest share, so the parts add up exactly. */
export function split(amount: number, weights: readonly number[]): number[] {
  const total = weights.reduce((sum, weight) => sum + weight, 0);
  const parts = weights.map((weight) => Math.trunc((amount * weight) / total));
  const heaviest = weights.indexOf(Math.max(...weights));
  parts[heaviest]! += amount - parts.reduce((sum, part) => sum + part, 0);
  return parts;
}

import { splitTtc, type CurrencyCode } from '@tarvo/caisse-core';
import type { SealedLine } from './sealed-sales.ts';

/** A line's amounts: its HT, and its margin when the article's purchase price (HT, per unit) is known. */
export function lineFigures(line: SealedLine): { htCents: number; marginHtCents: number | null } {
  const htCents = splitTtc(line.line_ttc_cents, line.vat_rate, line.currency as CurrencyCode).htCents;
  const known = line.product_id !== null && line.stored_value === 0 && line.purchase_price_cents !== null;
  return { htCents, marginHtCents: known ? htCents - line.purchase_price_cents! * line.quantity : null };
}

/** The margin of lines and the HT it covers: only lines whose purchase price is known count. */
export function marginOf(lines: readonly SealedLine[]): { margin_ht_cents: number; covered_ht_cents: number } {
  let margin = 0;
  let covered = 0;
  for (const line of lines) {
    const { htCents, marginHtCents } = lineFigures(line);
    if (marginHtCents === null) continue;
    margin += marginHtCents;
    covered += htCents;
  }
  return { margin_ht_cents: margin, covered_ht_cents: covered };
}

// The sheet's figures worked out from the service's answer; what cannot be worked out is missing.

const DAY_MS = 86_400_000;
const YEAR_DAYS = 365.25;

const roundToTenth = (value: number) => Math.round(value * 10) / 10;

/** Granted ÷ gross × 100 to one decimal; no share without a positive gross base. */
export function discountShare(granted: number | null, gross: number | null): number | null {
  if (granted === null || gross === null || gross <= 0) return null;
  return roundToTenth((granted / gross) * 100);
}

export type PurchaseFrequency = { kind: 'missing' } | { kind: 'under_a_day' } | { kind: 'per_year'; value: number };

/**
 * Purchases a year over the span from the first to the last purchase. Fewer than two purchases
 * or a span under a day give no rate to speak of; without the count or the dates it is missing.
 */
export function purchaseFrequency(count: number | null, first: string | null, last: string | null): PurchaseFrequency {
  if (count === null) return { kind: 'missing' };
  if (count < 2) return { kind: 'under_a_day' };
  const span = first === null || last === null ? Number.NaN : Date.parse(last) - Date.parse(first);
  if (Number.isNaN(span)) return { kind: 'missing' };
  if (span < DAY_MS) return { kind: 'under_a_day' };
  return { kind: 'per_year', value: roundToTenth(count / (span / DAY_MS / YEAR_DAYS)) };
}

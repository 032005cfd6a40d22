// The VAT summary a document prints: taxed rows by rate, exempt rows by treatment, and the goods
// that show no VAT of their own (margin-scheme goods, stored value sold).
import { rateKeyFromWire } from './rateKey.ts';
import { VAT_TREATMENTS, isExemptTreatment, type ExemptTreatment, type VatScheme, type VatTreatment } from './vocabulary.ts';

/** One tax bucket of a recorded sale, as the service sends it. */
export interface VatBreakdownRow {
  readonly vat_rate: number;
  readonly vat_scheme?: VatScheme | null;
  readonly vat_treatment?: VatTreatment | null;
  readonly net_ht_cents: number;
  readonly net_vat_cents: number;
  readonly net_ttc_cents: number;
}

export interface VatRateRow {
  readonly rate: number;
  readonly htCents: number;
  readonly vatCents: number;
  readonly ttcCents: number;
}

export interface VatExemptRow {
  readonly treatment: ExemptTreatment;
  readonly htCents: number;
  readonly ttcCents: number;
}

export interface VatSummary {
  /** Taxed goods and services by rate, ascending. */
  readonly rateRows: readonly VatRateRow[];
  /** Exempt sales by treatment, in treatment order. */
  readonly exemptRows: readonly VatExemptRow[];
  /** Margin-scheme goods print their price only: their VAT is not shown to the buyer. */
  readonly hasMargin: boolean;
  readonly marginTtcCents: number;
  /** Gift cards sold: outside VAT until they are spent. */
  readonly storedValueCents: number;
  readonly totalHtCents: number;
  readonly totalVatCents: number;
}

export interface VatSummaryInput {
  readonly rows: readonly VatBreakdownRow[];
  /** The document's own totals. */
  readonly totalHtCents: number;
  readonly totalVatCents: number;
  /** Value of the stored-value lines; it is taken out of the 0 % rows that hold it. */
  readonly storedValueCents?: number;
}

interface Bucket {
  rate: number;
  scheme: VatScheme;
  treatment: VatTreatment;
  ht: number;
  vat: number;
  ttc: number;
}

/** Takes stored value out of the non-margin 0 % buckets, in order, each by at most its TTC; emptied buckets go. */
function withoutStoredValue(buckets: Bucket[], storedValueCents: number): Bucket[] {
  let left = storedValueCents;
  const kept: Bucket[] = [];
  for (const bucket of buckets) {
    if (left > 0 && bucket.rate === 0 && bucket.scheme !== 'margin') {
      const taken = Math.min(left, Math.max(0, bucket.ttc));
      left -= taken;
      bucket.ht -= taken;
      bucket.ttc -= taken;
    }
    if (bucket.ht !== 0 || bucket.vat !== 0 || bucket.ttc !== 0) kept.push(bucket);
  }
  return kept;
}

export function vatSummaryOf(input: VatSummaryInput): VatSummary {
  const storedValueCents = Math.max(0, input.storedValueCents ?? 0);
  const buckets = withoutStoredValue(
    input.rows.map((row) => {
      const { vatRate, vatScheme, vatTreatment } = rateKeyFromWire({
        vat_rate: row.vat_rate,
        vat_scheme: row.vat_scheme ?? undefined,
        vat_treatment: row.vat_treatment ?? undefined,
      });
      return { rate: vatRate, scheme: vatScheme, treatment: vatTreatment, ht: row.net_ht_cents, vat: row.net_vat_cents, ttc: row.net_ttc_cents };
    }),
    storedValueCents,
  );

  const rates = new Map<number, VatRateRow>();
  const exempt = new Map<ExemptTreatment, VatExemptRow>();
  let hasMargin = false;
  let marginTtcCents = 0;
  for (const bucket of buckets) {
    if (isExemptTreatment(bucket.treatment)) {
      const treatment = bucket.treatment as ExemptTreatment;
      const row = exempt.get(treatment) ?? { treatment, htCents: 0, ttcCents: 0 };
      exempt.set(treatment, { treatment, htCents: row.htCents + bucket.ht, ttcCents: row.ttcCents + bucket.ttc });
    } else if (bucket.scheme === 'margin') {
      hasMargin = true;
      marginTtcCents += bucket.ttc;
    } else {
      const row = rates.get(bucket.rate) ?? { rate: bucket.rate, htCents: 0, vatCents: 0, ttcCents: 0 };
      rates.set(bucket.rate, {
        rate: bucket.rate,
        htCents: row.htCents + bucket.ht,
        vatCents: row.vatCents + bucket.vat,
        ttcCents: row.ttcCents + bucket.ttc,
      });
    }
  }
  return {
    rateRows: [...rates.values()].sort((a, b) => a.rate - b.rate),
    exemptRows: [...exempt.values()].sort((a, b) => VAT_TREATMENTS.indexOf(a.treatment) - VAT_TREATMENTS.indexOf(b.treatment)),
    hasMargin,
    marginTtcCents,
    storedValueCents,
    totalHtCents: input.totalHtCents,
    totalVatCents: input.totalVatCents,
  };
}

/** The letters "A", "B", … of the summary's rates, lowest rate first. */
export function vatLettersOf(summary: Pick<VatSummary, 'rateRows'>): ReadonlyMap<number, string> {
  return new Map(summary.rateRows.map((row, index) => [row.rate, String.fromCharCode(65 + index)]));
}

import { describe, expect, it } from 'vitest';
import { vatLettersOf, vatSummaryOf } from './vatSummary.ts';

describe('vatSummaryOf', () => {
  it('takes gift cards sold out of the non-margin 0 % rows, in order, each by at most its amount', () => {
    const summary = vatSummaryOf({
      rows: [
        { vat_rate: 0, vat_scheme: 'margin', net_ht_cents: 1000, net_vat_cents: 0, net_ttc_cents: 1000 },
        { vat_rate: 0, net_ht_cents: 3000, net_vat_cents: 0, net_ttc_cents: 3000 },
        { vat_rate: 0, vat_treatment: 'export', net_ht_cents: 2000, net_vat_cents: 0, net_ttc_cents: 2000 },
        { vat_rate: 20, net_ht_cents: 1000, net_vat_cents: 200, net_ttc_cents: 1200 },
      ],
      totalHtCents: 7000,
      totalVatCents: 200,
      storedValueCents: 4000,
    });
    expect(summary).toEqual({
      rateRows: [{ rate: 20, htCents: 1000, vatCents: 200, ttcCents: 1200 }],
      exemptRows: [{ treatment: 'export', htCents: 1000, ttcCents: 1000 }],
      hasMargin: true,
      marginTtcCents: 1000,
      storedValueCents: 4000,
      totalHtCents: 7000,
      totalVatCents: 200,
    });
  });

  it('merges rows by rate, lowest first, and exempt rows in treatment order, each with its letter', () => {
    const row = (vat_rate: number, net_ttc_cents: number, vat_treatment?: 'diplomatic' | 'eu_b2b_goods') => ({
      vat_rate,
      vat_treatment,
      net_ht_cents: net_ttc_cents,
      net_vat_cents: 0,
      net_ttc_cents,
    });
    const summary = vatSummaryOf({
      rows: [row(20, 100), row(5.5, 50), row(20, 300), row(20, 70, 'diplomatic'), row(5.5, 30, 'eu_b2b_goods'), row(10, 0)],
      totalHtCents: 0,
      totalVatCents: 0,
    });
    expect(summary.rateRows.map(({ rate, ttcCents }) => [rate, ttcCents])).toEqual([[5.5, 50], [20, 400]]);
    expect(summary.exemptRows.map(({ treatment }) => treatment)).toEqual(['eu_b2b_goods', 'diplomatic']);
    expect([...vatLettersOf(summary)]).toEqual([[5.5, 'A'], [20, 'B']]);
  });
});

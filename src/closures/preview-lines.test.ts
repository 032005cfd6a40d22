import { describe, expect, it } from 'vitest';
import type { ClosurePreview } from './closure-types.ts';
import { previewLines } from './preview-lines.ts';

const preview: ClosurePreview = {
  closure_number: 7, entries_covered: 9, ticket_count: 4, refund_count: 1, open_session_count: 0,
  gross_sales_ttc_cents: 20_000, refunds_ttc_cents: 500, net_ttc_cents: 19_500, eco_part_ttc_cents: 0, perpetual_total_ttc_cents: 1,
  vat_by_rate: [
    { vat_rate: 20, ht_cents: 10_000, vat_cents: 2_000, ttc_cents: 12_000 },
    { vat_rate: 20, vat_scheme: 'margin', ht_cents: 500, vat_cents: 100, ttc_cents: 600 },
    { vat_rate: 0, vat_treatment: 'export', ht_cents: 3_000, vat_cents: 0, ttc_cents: 3_000 },
    { vat_rate: 0, vat_treatment: 'eu_b2b_goods', ht_cents: 900, vat_cents: 0, ttc_cents: 900 },
  ],
  vat_regularisation: null,
  caution_kept: { total_cents: 3_000, indemnite_cents: 3_000, complement_prix_cents: 0 },
  settlements: [
    { method: 'card', amount_cents: 4_000 }, { method: 'voucher', amount_cents: 1_500 }, { method: 'card_stripe', amount_cents: 6_000 }, { method: 'cash', amount_cents: 8_000 },
  ],
  scheme_breakdown: { 'voucher:b': 500, 'voucher:a': 500, 'voucher:top': 1_000, 'card:visa': 4_000 },
};

describe('the daily closure panel’s lines', () => {
  it('shows refunds negative, sums exempt sales and both card methods, and lists other methods with their schemes, largest first', () => {
    const lines = previewLines(preview, (rate) => `${rate} %`).map((line) => [line.id, 'cents' in line ? line.cents : line.count]);
    expect(lines).toEqual([
      ['gross', 20_000], ['refunds', -500], ['net', 19_500], ['exempt', 3_900], ['tickets', 4],
      ['vat::20', 2_000], ['vat:margin:20', 100],
      ['caution', 3_000], ['caution-indemnite', 3_000],
      ['method:cash', 8_000], ['method:card', 10_000],
      ['method:voucher', 1_500], ['scheme:voucher:top', 1_000], ['scheme:voucher:a', 500], ['scheme:voucher:b', 500],
    ]);
  });
});

import { describe, expect, test } from 'vitest';
import { readClosureFiscalBlock } from './closureBlock.ts';

const block = {
  net_ttc_cents: 3500,
  gross_sales_ttc_cents: 3500,
  refunds_ttc_cents: 0,
  ticket_count: 2,
  refund_count: 0,
  unclassified_ttc_cents: 0,
  vat_by_rate: [
    { vat_rate: 20, ht_cents: 2500, vat_cents: 500, ttc_cents: 3000 },
    { vat_rate: 0, vat_treatment: 'export', ht_cents: 500, vat_cents: 0, ttc_cents: 500 },
  ],
  accounts: [{ account: '707', vat_rate: 20, ht_cents: 2500, vat_cents: 500, ttc_cents: 3000 }],
  settlements: [{ method: 'card', amount_cents: 3500 }],
  scheme_breakdown: { 'card:visa': 3500 },
};

describe('a closure entry’s fiscal block', () => {
  test('is read whole, the eco-participation defaulting to nothing', () => {
    expect(readClosureFiscalBlock(block)).toEqual({ ...block, eco_part_ttc_cents: 0 });
    expect(readClosureFiscalBlock({ ...block, eco_part_ttc_cents: 120, stored_value_issued_cents: 5000 })).toMatchObject({ eco_part_ttc_cents: 120, stored_value_issued_cents: 5000 });
  });

  test.each([
    ['a fractional total', { net_ttc_cents: 35.5 }],
    ['a count given as text', { ticket_count: '2' }],
    ['no unclassified amount', { unclassified_ttc_cents: undefined }],
    ['a scheme other than margin', { vat_by_rate: [{ vat_rate: 20, vat_scheme: 'normal', ht_cents: 1, vat_cents: 0, ttc_cents: 1 }] }],
    ['an unknown treatment', { vat_by_rate: [{ vat_rate: 0, vat_treatment: 'offshore', ht_cents: 1, vat_cents: 0, ttc_cents: 1 }] }],
    ['a fractional rate amount', { vat_by_rate: [{ vat_rate: 20, ht_cents: 1.5, vat_cents: 0, ttc_cents: 1 }] }],
    ['an empty account', { accounts: [{ account: '', vat_rate: 20, ht_cents: 1, vat_cents: 0, ttc_cents: 1 }] }],
    ['a settlement without method', { settlements: [{ method: '', amount_cents: 1 }] }],
    ['a fractional settlement', { settlements: [{ method: 'cash', amount_cents: 0.1 }] }],
    ['an empty scheme key', { scheme_breakdown: { '': 1 } }],
    ['a fractional scheme amount', { scheme_breakdown: { 'card:visa': 1.5 } }],
    ['a fractional gift-card amount', { stored_value_issued_cents: 2.5 }],
  ])('gives nothing with %s', (_case, change) => {
    expect(readClosureFiscalBlock({ ...block, ...change })).toBeNull();
  });

  test('gives nothing for what is no block', () => {
    for (const value of [null, 'block', [], {}]) expect(readClosureFiscalBlock(value)).toBeNull();
  });
});

import { describe, expect, it } from 'vitest';
import type { ReturnableLine, ReturnableSale } from './returns.api.ts';
import { EMPTY_SELECTION } from './return-context.ts';
import { returnedCents, trimmedSelection, wholeSelection, withLineQuantity, withPackQuantity, withUnitToggled } from './return-selection.ts';

const line = (id: string, fields: Partial<ReturnableLine>): ReturnableLine => ({
  sale_line_id: id,
  product_id: 'p',
  variant_id: null,
  product_name: id,
  variant_label: null,
  quantity: 1,
  unit_ttc_cents: 0,
  vat_rate: 20,
  line_ttc_cents: 0,
  sale_pack_id: null,
  refunded_quantity: 0,
  refundable_quantity: 1,
  refundable_ttc_cents: 0,
  units: [],
  ...fields,
});

// Three tubes for 10,00 € (3,34 + 3,33 + 3,33), one already returned; two packs of two bells and a bottle, one of the bells already back.
const sale: ReturnableSale = {
  sale_id: 's',
  sale_entry_id: 'e',
  receipt_number: 'T-000001',
  occurred_at: '2026-12-01T10:00:00.000Z',
  customer: null,
  returnable: true,
  refundable_total_cents: 0,
  lines: [
    line('tubes', { quantity: 3, line_ttc_cents: 1_000, refunded_quantity: 1, refundable_quantity: 2, refundable_ttc_cents: 666 }),
    line('bells', { quantity: 4, line_ttc_cents: 2_000, sale_pack_id: 'pack', refunded_quantity: 1, refundable_quantity: 3, refundable_ttc_cents: 1_500 }),
    line('bottles', { quantity: 2, line_ttc_cents: 1_000, sale_pack_id: 'pack', refundable_quantity: 2, refundable_ttc_cents: 1_000 }),
  ],
  packs: [{ sale_pack_id: 'pack', pack_product_id: 'kit', name: 'Kit', quantity: 2, total_ttc_cents: 3_000, refundable_quantity: 2 }],
  trade_in: null,
};

describe('choosing what comes back', () => {
  it('takes whole packs only, as many as every line of the pack has units left for', () => {
    expect(withPackQuantity(sale, EMPTY_SELECTION, 'pack', 2).packs).toEqual([{ salePackId: 'pack', quantity: 1 }]);
  });

  it('keeps a line within what it has left, and drops it at 0', () => {
    const three = withLineQuantity(sale, EMPTY_SELECTION, 'tubes', 3);
    expect(three.lines).toEqual([{ saleLineId: 'tubes', quantity: 2, unitIds: [] }]);
    expect(withLineQuantity(sale, three, 'tubes', 0).lines).toEqual([]);
    // A pack's line goes back with its pack, never alone.
    expect(withLineQuantity(sale, EMPTY_SELECTION, 'bells', 1).lines).toEqual([]);
  });

  it('comes to the shares of the units chosen, the whole rest to what the line has left', () => {
    expect(returnedCents(sale, withLineQuantity(sale, EMPTY_SELECTION, 'tubes', 1), 'EUR')).toBe(333);
    expect(returnedCents(sale, wholeSelection(sale), 'EUR')).toBe(666 + 1_000 + 500);
  });

  it('shrinks what was chosen to what the sale has left once read again, and keeps a selection that still fits as it is', () => {
    const chosen = { lines: [{ saleLineId: 'tubes', quantity: 2, unitIds: [] }], packs: [{ salePackId: 'pack', quantity: 1 }] };
    expect(trimmedSelection(sale, chosen)).toBe(chosen);
    const later = { ...sale, lines: sale.lines.map((entry) => (entry.sale_line_id === 'tubes' ? { ...entry, refunded_quantity: 2, refundable_quantity: 1, refundable_ttc_cents: 333 } : entry)) };
    expect(trimmedSelection(later, chosen)).toEqual({ lines: [{ saleLineId: 'tubes', quantity: 1, unitIds: [] }], packs: [{ salePackId: 'pack', quantity: 1 }] });
  });
});

describe('choosing the serialised units that come back', () => {
  // Two bikes sold on one line, both still out.
  const bikes = line('bikes', { quantity: 2, line_ttc_cents: 180_000, refundable_quantity: 2, refundable_ttc_cents: 180_000, units: [{ id: 'u1', identifier: 'SN-A' }, { id: 'u2', identifier: 'SN-B' }] });
  const sold: ReturnableSale = { ...sale, lines: [bikes], packs: [] };

  it('sets the quantity from the units picked, in the line\'s order, and drops the line when none is left', () => {
    const second = withUnitToggled(sold, EMPTY_SELECTION, 'bikes', 'u2');
    expect(second.lines).toEqual([{ saleLineId: 'bikes', quantity: 1, unitIds: ['u2'] }]);
    expect(returnedCents(sold, second, 'EUR')).toBe(90_000);
    expect(withUnitToggled(sold, second, 'bikes', 'u1').lines).toEqual([{ saleLineId: 'bikes', quantity: 2, unitIds: ['u1', 'u2'] }]);
    expect(withUnitToggled(sold, second, 'bikes', 'u2').lines).toEqual([]);
    expect(wholeSelection(sold).lines).toEqual([{ saleLineId: 'bikes', quantity: 2, unitIds: ['u1', 'u2'] }]);
  });

  it('picks no more units than the line has left to give back', () => {
    const oneLeft: ReturnableSale = { ...sold, lines: [{ ...bikes, refunded_quantity: 1, refundable_quantity: 1, refundable_ttc_cents: 90_000 }] };
    const first = withUnitToggled(oneLeft, EMPTY_SELECTION, 'bikes', 'u1');
    expect(withUnitToggled(oneLeft, first, 'bikes', 'u2')).toBe(first);
  });

  it('keeps only the units the sale still has out once read again', () => {
    const both = wholeSelection(sold);
    const later: ReturnableSale = { ...sold, lines: [{ ...bikes, refunded_quantity: 1, refundable_quantity: 1, refundable_ttc_cents: 90_000, units: [{ id: 'u1', identifier: 'SN-A' }] }] };
    expect(trimmedSelection(later, both).lines).toEqual([{ saleLineId: 'bikes', quantity: 1, unitIds: ['u1'] }]);
    expect(trimmedSelection(sold, both)).toBe(both);
  });
});

import { describe, expect, it } from 'vitest';
import { packRefundMaximum, refundLineAmount, refundPackAmount, type RefundableLine } from './refundAmounts.ts';

const line = (sale_line_id: string, sold: number, refunded: number, lineTtc: number, refundableTtc: number, sale_pack_id: string | null = null): RefundableLine => ({
  sale_line_id,
  sale_pack_id,
  quantity: sold,
  refunded_quantity: refunded,
  refundable_quantity: sold - refunded,
  line_ttc_cents: lineTtc,
  refundable_ttc_cents: refundableTtc,
});
const pack = (quantity: number, refundable_quantity: number) => ({ sale_pack_id: 'pack-1', quantity, refundable_quantity });

describe('pack maximum', () => {
  it.each<[string, ReturnType<typeof pack>, RefundableLine[], number]>([
    ['a pack of 2 with a line of 4 sold and 3 refundable allows 1', pack(2, 2), [line('a', 4, 1, 4000, 3000, 'pack-1')], 1],
    ['every line untouched allows the packs left', pack(2, 2), [line('a', 4, 0, 4000, 4000, 'pack-1'), line('b', 2, 0, 1000, 1000, 'pack-1')], 2],
    ['the scarcest line decides', pack(3, 3), [line('a', 3, 0, 3000, 3000, 'pack-1'), line('b', 6, 5, 600, 100, 'pack-1')], 0],
    ['the pack\'s own count caps it', pack(2, 1), [line('a', 4, 0, 4000, 4000, 'pack-1')], 1],
    ['lines of other packs do not count', pack(2, 2), [line('a', 4, 4, 4000, 0, 'pack-2')], 2],
  ])('%s', (_name, chosenPack, lines, expected) => {
    expect(packRefundMaximum(chosenPack, lines)).toBe(expected);
  });
});

describe('refund amounts', () => {
  // 10,00 € over 3 units: the first unit carries the extra cent.
  const thirds = line('a', 3, 0, 1000, 1000);
  it.each<[string, RefundableLine, number, number]>([
    ['nothing chosen', thirds, 0, 0],
    ['one unit of an untouched line', thirds, 1, 334],
    ['two units of an untouched line', thirds, 2, 667],
    ['the next unit after one refunded', line('a', 3, 1, 1000, 666), 1, 333],
    // What is left is what the service holds, even when earlier refunds were rounded otherwise.
    ['all that is left', line('a', 3, 1, 1000, 665), 2, 665],
  ])('%s', (_name, refundable, quantity, expected) => {
    expect(refundLineAmount(refundable, quantity, 'EUR')).toBe(expected);
  });

  it('sums a pack\'s lines for their units in the packs chosen', () => {
    const lines = [line('a', 4, 0, 1000, 1000, 'pack-1'), line('b', 2, 0, 501, 501, 'pack-1')];
    expect(refundPackAmount(pack(2, 2), lines, 1, 'EUR')).toBe(500 + 251);
    expect(refundPackAmount(pack(2, 2), lines, 2, 'EUR')).toBe(1501);
  });

  it.each<[string, () => number]>([
    ['more than refundable', () => refundLineAmount(thirds, 4, 'EUR')],
    ['a fractional quantity', () => refundLineAmount(thirds, 1.5, 'EUR')],
    ['a pack line not a multiple of the packs', () => refundPackAmount(pack(2, 2), [line('a', 3, 0, 300, 300, 'pack-1')], 1, 'EUR')],
    ['a pack line of nothing sold', () => packRefundMaximum(pack(2, 2), [line('a', 0, 0, 0, 0, 'pack-1')])],
  ])('throws on %s', (_name, call) => {
    expect(call).toThrow(RangeError);
  });
});

import { describe, expect, it } from 'vitest';
import { checkFixedPackFloor, pricePack, pricePackForTicket, type Pack, type PackChoice } from './pack.ts';

const choice = (unitPriceCents: number | null, extra: Partial<PackChoice> = {}): PackChoice => ({
  slotQuantity: 1, unitPriceCents, extraCents: 0, ecoPartCents: 0, ...extra,
});
const pack = (extra: Partial<Pack>): Pack => ({ pricingMode: 'components', packPriceCents: 0, packQuantity: 1, choices: [], ...extra });
const summary = (priced: ReturnType<typeof pricePack>) =>
  priced.ok ? priced.lines.map((l) => [l.choiceIndex, l.unitPriceCents, l.quantity, l.lineDiscount?.resolved.amountCents ?? null]) : priced;

describe('pricePack', () => {
  it('prices components at their list prices, merged and multiplied by the pack quantity', () => {
    const priced = pricePack(pack({ packQuantity: 2, choices: [choice(1000, { slotQuantity: 2 }), choice(500)] }), 'EUR');
    expect(summary(priced)).toEqual([[0, 1000, 4, null], [1, 500, 2, null]]);
    expect(priced.ok && priced.grossTtcCents).toBe(5000);
  });

  it('spreads a fixed price over the units by list price, eco parts kept whole', () => {
    const priced = pricePack(
      pack({ pricingMode: 'fixed', packPriceCents: 2000, choices: [choice(1500, { slotQuantity: 2, ecoPartCents: 100 }), choice(1000, { extraCents: 100 })] }),
      'EUR',
    );
    // 2100 total − 200 eco = 1900 over weights 1400, 1400, 1000.
    expect(summary(priced)).toEqual([[0, 100 + 700, 2, null], [1, 500, 1, null]]);
    expect(priced.ok && priced.grossTtcCents).toBe(2100);
  });

  it('splits units of one choice whose shares differ', () => {
    const priced = pricePack(pack({ pricingMode: 'fixed', packPriceCents: 1001, choices: [choice(0, { slotQuantity: 2 })] }), 'EUR');
    expect(summary(priced)).toEqual([[0, 501, 1, null], [0, 500, 1, null]]);
  });

  it('spreads the pack discount over its lines', () => {
    const priced = pricePack(pack({ choices: [choice(3000), choice(1000, { ecoPartCents: 100 })], lineDiscount: { percent: 10 } }), 'EUR');
    // Base 3000 + 900 = 3900, 10 % = 390 over 3000 and 900.
    expect(summary(priced)).toEqual([[0, 3000, 1, 300], [1, 1000, 1, 90]]);
  });

  it.each([
    ['an unpriced option', pack({ choices: [choice(100), choice(null)] }), { ok: false, code: 'PACK_OPTION_UNPRICED', choiceIndex: 1 }],
    ['a component below its eco part', pack({ choices: [choice(50, { ecoPartCents: 60 })] }), { ok: false, code: 'PACK_PRICE_BELOW_ECO_PART', choiceIndex: 0 }],
    ['a negative fixed total', pack({ pricingMode: 'fixed', packPriceCents: 100, choices: [choice(10, { extraCents: -200 })] }), { ok: false, code: 'PACK_TOTAL_NEGATIVE' }],
    ['a fixed price below eco parts', pack({ pricingMode: 'fixed', packPriceCents: 100, choices: [choice(10, { ecoPartCents: 101 })] }), { ok: false, code: 'PACK_PRICE_BELOW_ECO_PART' }],
    ['a discount above the pack', pack({ choices: [choice(100)], lineDiscount: { amountCents: 101 } }), { ok: false, code: 'PACK_DISCOUNT_EXCEEDS_PACK' }],
    ['a discount above 100 %', pack({ choices: [choice(100)], lineDiscount: { percent: 120 } }), { ok: false, code: 'PACK_DISCOUNT_ABOVE_100_PERCENT' }],
    ['an empty discount', pack({ choices: [choice(100)], lineDiscount: { percent: 0 } }), { ok: false, code: 'INVALID_PACK_DISCOUNT' }],
  ] as const)('refuses %s', (_, input, expected) => {
    expect(pricePack(input, 'EUR')).toEqual(expected);
  });

  it('prices a ticket pack without a refused discount, keeping the refusal', () => {
    const { priced, discountRefusal } = pricePackForTicket(pack({ choices: [choice(100)], lineDiscount: { amountCents: 500 } }), 'EUR');
    expect(discountRefusal).toBe('PACK_DISCOUNT_EXCEEDS_PACK');
    expect(summary(priced)).toEqual([[0, 100, 1, null]]);
  });
});

describe('checkFixedPackFloor', () => {
  const slots = [
    { slotQuantity: 2, options: [{ unitPriceCents: 1000, extraCents: 0, ecoPartCents: 100 }, { unitPriceCents: 1000, extraCents: 500, ecoPartCents: 0 }] },
    { slotQuantity: 1, options: [{ unitPriceCents: 500, extraCents: -300, ecoPartCents: 0 }] },
  ];
  it('accepts a price that covers the cheapest choices', () => {
    expect(checkFixedPackFloor(500, slots, 'EUR')).toBeNull();
  });
  it('reports the cheapest choices, the total and the floor', () => {
    expect(checkFixedPackFloor(400, slots, 'EUR')).toEqual({ optionIndexes: [0, 0], totalCents: 100, floorCents: 200 });
  });
});

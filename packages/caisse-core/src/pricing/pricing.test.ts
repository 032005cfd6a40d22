import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { CURRENCIES, CURRENCY_CODES, type CurrencyCode } from '../money/currencies.ts';
import { allocateLargestRemainder } from './allocate.ts';
import { checkDiscountCeiling, checkManualDiscount, discountPolicyOf, typedPriceReductionCents } from './discountPolicy.ts';
import { priceSale, type PricingLine, type Reduction } from './priceSale.ts';
import { BOTH_PERCENT_AND_AMOUNT } from './reduction.ts';
import { refundLineShare, splitDepositAcrossRates } from './shares.ts';

const line = (grossTtcCents: number, extra: Partial<PricingLine> = {}): PricingLine => ({ grossTtcCents, vatRate: 20, ...extra });
const manual = (extra: Partial<Reduction>): Reduction => ({ kind: 'manual_discount', ...extra });

describe('allocateLargestRemainder', () => {
  it.each([
    ['equal weights, first line takes the extra step', 1000, [1000, 1000, 1000], 1, [334, 333, 333]],
    ['proportional', 500, [3000, 1000], 1, [375, 125]],
    ['larger remainder first', 10, [1, 2, 2], 1, [2, 4, 4]],
    ['equal remainders, larger weight first', 2, [1, 3], 1, [0, 2]],
    ['zero weight gets nothing', 100, [0, 5, 5], 1, [0, 50, 50]],
    ['whole steps of 100', 1500, [1, 1], 100, [800, 700]],
    ['nothing to share', 0, [1, 2], 1, [0, 0]],
    ['negative amount', -5, [1, 2], 1, [0, 0]],
    ['no weight', 10, [0, 0], 1, [0, 0]],
    ['one minor unit over many', 1, [7, 7, 7, 7], 1, [1, 0, 0, 0]],
  ])('%s', (_, amount, weights, step, expected) => {
    expect(allocateLargestRemainder(amount, weights, step)).toEqual(expected);
  });

  it('is exact on weights whose products exceed safe integers', () => {
    const shares = allocateLargestRemainder(900_719_925_474_099, [3_000_000_000, 1_000_000_000], 1);
    expect(shares).toEqual([675_539_944_105_574, 225_179_981_368_525]);
  });

  it('hands out every whole step, each share within one step of its exact part', () => {
    fc.assert(
      fc.property(
        fc.integer({ min: 0, max: 1e12 }),
        fc.array(fc.integer({ min: 0, max: 1e9 }), { minLength: 1, maxLength: 40 }),
        fc.constantFrom(1, 5, 100),
        (amount, weights, step) => {
          const shares = allocateLargestRemainder(amount, weights, step);
          const total = weights.reduce((a, b) => a + b, 0);
          const handed = shares.reduce((a, b) => a + b, 0);
          expect(handed).toBe(total === 0 ? 0 : Math.floor(amount / step) * step);
          shares.forEach((share, index) => {
            expect(share % step).toBe(0);
            expect(share).toBeGreaterThanOrEqual(0);
            if (total > 0) expect(Math.abs(share - (Math.floor(amount / step) * step * weights[index]!) / total)).toBeLessThan(step + 1e-3 * step);
          });
        },
      ),
    );
  });

  it('refuses a negative weight', () => {
    expect(() => allocateLargestRemainder(10, [1, -1], 1)).toThrow(RangeError);
  });
});

describe('priceSale', () => {
  it('spreads a manual discount over equal lines, the extra step to the first', () => {
    const sale = priceSale([line(1000), line(1000), line(1000)], [manual({ amountCents: 1000 })], 'EUR');
    expect(sale.lines.map((l) => l.discountShareCents)).toEqual([334, 333, 333]);
    expect(sale.lines.map((l) => l.netTtcCents)).toEqual([666, 667, 667]);
    expect(sale.totalTtcCents).toBe(2000);
  });

  it('spreads in proportion to the lines', () => {
    const sale = priceSale([line(3000), line(1000)], [manual({ amountCents: 500 })], 'EUR');
    expect(sale.lines.map((l) => l.discountShareCents)).toEqual([375, 125]);
  });

  it('applies the promo first and the manual discount on what it leaves', () => {
    const sale = priceSale([line(10000)], [manual({ percent: 10 }), { kind: 'promo_code', percent: 15, label: 'ETE15' }], 'EUR');
    expect(sale.adjustments).toEqual([
      { kind: 'promo_code', applyOrder: 1, percent: 15, inputCents: null, baseTtcCents: 10000, amountCents: 1500, label: 'ETE15' },
      { kind: 'manual_discount', applyOrder: 2, percent: 10, inputCents: null, baseTtcCents: 8500, amountCents: 850, label: null },
    ]);
    expect(sale.totalDiscountCents).toBe(2350);
    expect(sale.totalTtcCents).toBe(7650);
    expect(sale.totalHtCents + sale.totalVatCents).toBe(7650);
  });

  it('leaves gift cards out of the base and the shares', () => {
    const sale = priceSale([line(5000), line(2000, { vatRate: 0, discountable: false })], [manual({ percent: 10 })], 'EUR');
    expect(sale.adjustments[0]?.baseTtcCents).toBe(5000);
    expect(sale.lines.map((l) => l.discountShareCents)).toEqual([500, 0]);
    expect(sale.totalTtcCents).toBe(6500);
  });

  it('never discounts the eco part', () => {
    const sale = priceSale([line(5000, { ecoPartTtcCents: 200, lineDiscount: { percent: 100 } })], [], 'EUR');
    expect(sale.lines[0]).toMatchObject({ lineDiscountCents: 4800, netTtcCents: 200, ecoPartTtcCents: 200 });
    expect(sale.totalEcoPartTtcCents).toBe(200);
  });

  it('rounds a XOF discount to whole francs', () => {
    const sale = priceSale([line(150500, { vatRate: 18 })], [manual({ percent: 10 })], 'XOF');
    expect(sale.totalDiscountCents).toBe(15100);
    expect(sale.totalTtcCents).toBe(135400);
    expect(sale.lines[0]?.netHtCents).toBe(114700);
  });

  // 0,5 % of 99 F is 0,495 F: rounded once to the franc it takes nothing (through 0,50 F it took 1 F).
  it.each([
    ['a ticket percent', () => priceSale([line(9900)], [manual({ percent: 0.5 })], 'XOF').totalDiscountCents, 0],
    ['a line percent', () => priceSale([line(9900, { lineDiscount: { percent: 0.5 } })], [], 'XOF').totalLineDiscountCents, 0],
    ['a percent just above the half franc', () => priceSale([line(9900)], [manual({ percent: 0.51 })], 'XOF').totalDiscountCents, 100],
    ['a percent checked against the total', () => (checkManualDiscount({ percent: 1.5 }, 9900, { kind: 'none' }, 'XOF') as { amountCents: number }).amountCents, 100],
    ['a ceiling of 0,5 %', () => (checkManualDiscount({ amountCents: 100 }, 9900, { kind: 'max_percent', percent: 0.5 }, 'XOF') as { capAmountCents: number }).capAmountCents, 0],
    ['an allowance of 0,5 %', () => (checkDiscountCeiling({ grossTtcCents: 9900, totalDiscountCents: 100, totalLineDiscountCents: 0 }, { kind: 'max_percent', percent: 0.5 }, 'XOF') as { allowanceCents: number }).allowanceCents, 0],
  ] as const)('rounds %s in XOF once, to the franc', (_, compute, expected) => {
    expect(compute()).toBe(expected);
  });

  it('charges the exempt base unit by unit', () => {
    const sale = priceSale([line(3000, { quantity: 3 })], [], 'EUR', 'export');
    expect(sale.lines[0]).toMatchObject({ catalogueGrossTtcCents: 3000, grossTtcCents: 2499, netTtcCents: 2499, netVatCents: 0 });
    expect(sale.byRate).toEqual([{ vatRate: 20, vatScheme: 'normal', vatTreatment: 'export', netTtcCents: 2499, netHtCents: 2499, netVatCents: 0 }]);
  });

  it('scales a resolved line discount to the exempt base and keeps given bases', () => {
    const sale = priceSale(
      [
        line(1200, { lineDiscount: { resolved: { amountCents: 120 } } }),
        line(5000, { exemptBaseGiven: true }),
        line(15000, { vatScheme: 'margin', marginCostCents: 10000 }),
      ],
      [],
      'EUR',
      'eu_b2b_goods',
    );
    expect(sale.lines.map((l) => [l.grossTtcCents, l.lineDiscountCents, l.netTtcCents])).toEqual([
      [1000, 100, 900], [5000, 0, 5000], [15000, 0, 15000],
    ]);
  });

  it('buckets by rate key, highest rate first, and taxes margin lines on their margin', () => {
    const sale = priceSale(
      [line(1055, { vatRate: 5.5 }), line(15000, { vatScheme: 'margin', marginCostCents: 10000 }), line(1200), line(-600)],
      [],
      'EUR',
    );
    expect(sale.byRate).toEqual([
      { vatRate: 20, vatScheme: 'normal', vatTreatment: 'standard', netTtcCents: 600, netHtCents: 500, netVatCents: 100 },
      { vatRate: 20, vatScheme: 'margin', vatTreatment: 'standard', netTtcCents: 15000, netHtCents: 14167, netVatCents: 833 },
      { vatRate: 5.5, vatScheme: 'normal', vatTreatment: 'standard', netTtcCents: 1055, netHtCents: 1000, netVatCents: 55 },
    ]);
    expect(sale.totalVatCents).toBe(988);
  });

  it('taxes a margin line of several units on the cost of all of them', () => {
    const sale = priceSale([line(30000, { vatScheme: 'margin', marginCostCents: 10000, quantity: 2 })], [], 'EUR');
    expect(sale.lines[0]?.netVatCents).toBe(1667);
  });

  it('clamps reductions to what remains', () => {
    const sale = priceSale([line(1000)], [{ kind: 'promo_code', amountCents: 800 }, manual({ amountCents: 500 })], 'EUR');
    expect(sale.adjustments.map((a) => [a.baseTtcCents, a.amountCents])).toEqual([[1000, 800], [200, 200]]);
    expect(sale.totalTtcCents).toBe(0);
  });

  it('reports a resolved reduction with its own base', () => {
    const sale = priceSale([line(10000)], [manual({ resolved: { amountCents: 2500, baseTtcCents: 50000 } })], 'EUR');
    expect(sale.adjustments[0]).toMatchObject({ baseTtcCents: 50000, amountCents: 2500 });
  });

  it('takes reductions on what deducted deposits leave, sharing them over positive lines only', () => {
    const sale = priceSale([line(10000), line(-3000, { exemptBaseGiven: true })], [manual({ percent: 10 })], 'EUR');
    expect(sale.adjustments[0]).toMatchObject({ baseTtcCents: 7000, amountCents: 700 });
    expect(sale.lines.map((l) => [l.discountShareCents, l.netTtcCents, l.netVatCents])).toEqual([[700, 9300, 1550], [0, -3000, -500]]);
    expect(sale.totalTtcCents).toBe(6300);
  });

  it('keeps huge tickets exact', () => {
    const lines = Array.from({ length: 1000 }, (_, index) => line(999_999_999, { vatRate: [20, 10, 5.5, 2.1][index % 4]! }));
    const sale = priceSale(lines, [manual({ amountCents: 1 })], 'EUR');
    expect(sale.grossTtcCents).toBe(999_999_999_000);
    expect(sale.totalTtcCents).toBe(999_999_998_999);
    expect(sale.lines[0]?.discountShareCents).toBe(1);
    expect(sale.byRate.map((b) => [b.vatRate, b.netTtcCents])).toEqual([[20, 249_999_999_749], [10, 249_999_999_750], [5.5, 249_999_999_750], [2.1, 249_999_999_750]]);
  });

  it('prices an empty ticket at zero', () => {
    const sale = priceSale([], [manual({ percent: 10 })], 'EUR');
    expect(sale).toMatchObject({ totalTtcCents: 0, totalDiscountCents: 0, byRate: [], lines: [] });
  });

  it('throws on a reduction with both a percent and an amount', () => {
    expect(() => priceSale([line(1000)], [manual({ percent: 5, amountCents: 100 })], 'EUR')).toThrow(BOTH_PERCENT_AND_AMOUNT);
  });

  it('throws on amounts a currency cannot hold', () => {
    expect(() => priceSale([line(1000, { exemptBaseGiven: true, lineDiscount: { resolved: { amountCents: 150 } } })], [], 'XOF')).toThrow(
      'priceSale: amounts not representable in XOF (step 100): totalLineDiscountCents=150, totalTtcCents=850, lines[0].netTtcCents=850, lines[0].lineDiscountCents=150',
    );
  });
});

describe('priceSale over random tickets', () => {
  const ticket = (currency: CurrencyCode) => {
    const step = CURRENCIES[currency].minorStep;
    const amount = fc.integer({ min: 0, max: 5_000_000 }).map((n) => n * step);
    const pricingLine = fc.record({
      grossTtcCents: amount,
      vatRate: fc.constantFrom(0, 2.1, 5.5, 8.1, 10, 20),
      vatScheme: fc.constantFrom('normal' as const, 'margin' as const),
      marginCostCents: amount,
      ecoPartTtcCents: fc.integer({ min: 0, max: 500 }).map((n) => n * step),
      discountable: fc.boolean(),
      lineDiscount: fc.option(fc.oneof(fc.record({ percent: fc.integer({ min: 0, max: 100 }) }), fc.record({ amountCents: amount })), { nil: undefined }),
    });
    const reductions = fc.record({
      promo: fc.option(fc.integer({ min: 1, max: 100 }), { nil: undefined }),
      manual: fc.option(amount, { nil: undefined }),
    });
    return fc.tuple(fc.array(pricingLine, { maxLength: 30 }), reductions, fc.constantFrom('standard' as const, 'export' as const));
  };

  it.each(CURRENCY_CODES)('keeps every minor unit in %s', (currency) => {
    fc.assert(
      fc.property(ticket(currency), ([lines, { promo, manual: amount }, treatment]) => {
        const reductions: Reduction[] = [];
        if (promo !== undefined) reductions.push({ kind: 'promo_code', percent: promo });
        if (amount !== undefined) reductions.push({ kind: 'manual_discount', amountCents: amount });
        const sale = priceSale(lines, reductions, currency, treatment);
        const sum = (values: number[]) => values.reduce((a, b) => a + b, 0);
        expect(sum(sale.lines.map((l) => l.discountShareCents))).toBe(sale.totalDiscountCents);
        expect(sale.lines.every((l) => l.discountShareCents >= 0 && l.lineDiscountCents >= 0)).toBe(true);
        expect(sum(sale.byRate.map((b) => b.netTtcCents))).toBe(sale.totalTtcCents);
        expect(sum(sale.byRate.map((b) => b.netHtCents + b.netVatCents))).toBe(sale.totalTtcCents);
        expect(sale.totalTtcCents).toBe(sale.grossTtcCents - sale.totalLineDiscountCents - sale.totalDiscountCents);
        expect(sale.lines.every((l) => l.netTtcCents >= l.ecoPartTtcCents || l.discountShareCents + l.lineDiscountCents === 0)).toBe(true);
      }),
      { numRuns: 300 },
    );
  });
});

describe('checkManualDiscount', () => {
  const capped = { kind: 'max_percent', percent: 10 } as const;
  it.each([
    ['an amount at the ceiling', { amountCents: 1000 }, capped, { ok: true, amountCents: 1000, percent: 10, baseTtcCents: 10000 }],
    ['a percent rounded to the ceiling', { percent: 10.004 }, capped, { ok: true, amountCents: 1000, percent: 10, baseTtcCents: 10000 }],
    ['one cent over the ceiling', { amountCents: 1001 }, capped, { ok: false, reason: 'exceeds_cap', requestedAmountCents: 1001, capPercent: 10, capAmountCents: 1000 }],
    ['a percent over the ceiling', { percent: 10.01 }, capped, { ok: false, reason: 'exceeds_cap', requestedAmountCents: 1001 }],
    ['both inputs', { percent: 5, amountCents: 100 }, capped, { ok: false, reason: 'invalid_input' }],
    ['no input', {}, capped, { ok: false, reason: 'invalid_input' }],
    ['zero percent', { percent: 0 }, capped, { ok: false, reason: 'invalid_input' }],
    ['a negative amount', { amountCents: -5 }, capped, { ok: false, reason: 'invalid_input' }],
    ['above 100 %', { percent: 101 }, { kind: 'none' }, { ok: false, reason: 'above_100_percent' }],
    ['above the total', { amountCents: 10001 }, { kind: 'none' }, { ok: false, reason: 'exceeds_total', capPercent: null, capAmountCents: null }],
    ['a forbidden user', { amountCents: 100 }, { kind: 'forbidden' }, { ok: false, reason: 'forbidden', capPercent: 0, capAmountCents: 0 }],
    ['an owner', { percent: 100 }, { kind: 'none' }, { ok: true, amountCents: 10000, percent: 100 }],
  ] as const)('%s', (_, input, policy, expected) => {
    expect(checkManualDiscount(input, 10000, policy, 'EUR')).toMatchObject(expected);
  });

  it('reads the policy of the signed-in user', () => {
    expect(discountPolicyOf(null)).toEqual({ kind: 'none' });
    expect(discountPolicyOf({ role: 'owner', discount_max_pct: 5 })).toEqual({ kind: 'none' });
    expect(discountPolicyOf({ role: 'cashier', discount_max_pct: 5 })).toEqual({ kind: 'max_percent', percent: 5 });
    expect(discountPolicyOf({ role: 'cashier', discount_max_pct: null })).toEqual({ kind: 'forbidden' });
  });
});

describe('checkDiscountCeiling', () => {
  it.each([
    ['an owner', { kind: 'none' }, 5000, { ok: true }],
    ['nothing granted', { kind: 'forbidden' }, 0, { ok: true }],
    ['a forbidden user', { kind: 'forbidden' }, 1, { ok: false, reason: 'forbidden', allowanceCents: 0 }],
    ['at the allowance', { kind: 'max_percent', percent: 10 }, 1000, { ok: true }],
    ['one cent above', { kind: 'max_percent', percent: 10 }, 1001, { ok: false, reason: 'exceeds_cap', grantedCents: 1001, allowanceCents: 1000, capPercent: 10 }],
  ] as const)('%s', (_, policy, granted, expected) => {
    const priced = { grossTtcCents: 10000, totalDiscountCents: granted - Math.floor(granted / 2), totalLineDiscountCents: Math.floor(granted / 2) };
    expect(checkDiscountCeiling(priced, policy, 'EUR')).toMatchObject(expected);
  });

  // A 49,90 € lock typed at another price, beside nothing else.
  it.each([
    ['typed at 0,01 € by a 10 % operator', { kind: 'max_percent', percent: 10 }, 1, { ok: false, reason: 'exceeds_cap', grantedCents: 4989, allowanceCents: 499 }],
    ['typed at 44,91 €, the 10 % allowance of the catalogue price', { kind: 'max_percent', percent: 10 }, 4491, { ok: true }],
    ['typed one cent lower', { kind: 'max_percent', percent: 10 }, 4490, { ok: false, reason: 'exceeds_cap', grantedCents: 500, allowanceCents: 499 }],
    ['typed lower by an operator who may grant none', { kind: 'forbidden' }, 4980, { ok: false, reason: 'forbidden', grantedCents: 10 }],
    ['typed above the catalogue price', { kind: 'forbidden' }, 5500, { ok: true }],
  ] as const)('a typed price is a reduction: %s', (_, policy, typed, expected) => {
    const typedPriceCents = typedPriceReductionCents([{ quantity: 1, unitTtcCents: typed, catalogueUnitTtcCents: 4990 }]);
    const priced = { grossTtcCents: typed, totalDiscountCents: 0, totalLineDiscountCents: 0, typedPriceReductionCents: typedPriceCents };
    expect(checkDiscountCeiling(priced, policy, 'EUR')).toMatchObject(expected);
  });
});

describe('typedPriceReductionCents', () => {
  it.each([
    ['below the catalogue, times the quantity', [{ quantity: 3, unitTtcCents: 900, catalogueUnitTtcCents: 1000 }], 300],
    ['above the catalogue takes nothing off', [{ quantity: 2, unitTtcCents: 1100, catalogueUnitTtcCents: 1000 }], 0],
    ['an article without a catalogue price', [{ quantity: 1, unitTtcCents: 0, catalogueUnitTtcCents: null }], 0],
    ['lines add up; one above does not offset one below', [{ quantity: 1, unitTtcCents: 500, catalogueUnitTtcCents: 1000 }, { quantity: 1, unitTtcCents: 1500, catalogueUnitTtcCents: 1000 }], 500],
  ] as const)('%s', (_, lines, expected) => {
    expect(typedPriceReductionCents(lines)).toBe(expected);
  });
});

describe('refundLineShare', () => {
  it('refunds a line in several goes to the cent', () => {
    expect([0, 1, 2].map((already) => refundLineShare(1000, 3, already, 1, 'EUR'))).toEqual([334, 333, 333]);
    expect(refundLineShare(1000, 3, 1, 2, 'EUR')).toBe(666);
    expect(refundLineShare(-1000, 3, 0, 1, 'EUR')).toBe(-334);
    expect(refundLineShare(150100, 4, 0, 1, 'XOF')).toBe(37600);
  });

  it('never refunds more or less than the line, however it is split', () => {
    fc.assert(
      fc.property(fc.integer({ min: -1e9, max: 1e9 }), fc.array(fc.integer({ min: 1, max: 5 }), { minLength: 1, maxLength: 10 }), (line, goes) => {
        const sold = goes.reduce((a, b) => a + b, 0);
        let already = 0;
        let refunded = 0;
        for (const count of goes) {
          refunded += refundLineShare(line, sold, already, count, 'EUR');
          already += count;
        }
        expect(refunded).toBe(line);
      }),
    );
  });

  it.each([
    [-1, 1, 'refundLineShare: range [-1, 0) outside a line of 3'],
    [0, 0, 'refundLineShare: range [0, 0) outside a line of 3'],
    [2, 2, 'refundLineShare: range [2, 4) outside a line of 3'],
  ])('refuses refunding from %d, %d units', (already, count, message) => {
    expect(() => refundLineShare(1000, 3, already, count, 'EUR')).toThrow(message);
  });
});

describe('splitDepositAcrossRates', () => {
  it('spreads a deposit over what each rate owes', () => {
    expect(splitDepositAcrossRates(5000, [{ vatRate: 5.5, owedCents: 5000 }, { vatRate: 20, owedCents: 10000 }], 'EUR')).toEqual([
      { vatRate: 20, amountCents: 3333 },
      { vatRate: 5.5, amountCents: 1667 },
    ]);
    expect(splitDepositAcrossRates(1, [{ vatRate: 20, owedCents: 10000 }, { vatRate: 5.5, owedCents: 1 }, { vatRate: 10, owedCents: 0 }], 'EUR')).toEqual([
      { vatRate: 20, amountCents: 1 },
    ]);
  });

  it.each([
    [0, 'splitDepositAcrossRates: 0 is not a positive amount in EUR'],
    [150, 'splitDepositAcrossRates: 150 is not a positive amount in XOF'],
    [20000, 'splitDepositAcrossRates: a deposit of 20000 exceeds the 15000 owed'],
  ])('refuses %d', (amount, message) => {
    const currency = message.includes('XOF') ? 'XOF' : 'EUR';
    expect(() => splitDepositAcrossRates(amount, [{ vatRate: 20, owedCents: 10000 }, { vatRate: 5.5, owedCents: 5000 }], currency)).toThrow(message);
  });
});

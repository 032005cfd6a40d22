import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { applyEffect, roundToStepExact, type PriceEffect } from './effects.ts';
import { amountOff, percentIncrease, percentOff, setPrice } from './testing.ts';

describe('rounding to the minor step', () => {
  it.each([
    // numerator, denominator, step, result
    [7, 2, 1, 4],
    [-7, 2, 1, -4],
    [12, 1, 5, 10],
    [13, 1, 5, 15],
    [-13, 1, 5, -15],
    [-12, 1, 5, -10],
    [25, 2, 5, 15],
    [24, 2, 5, 10],
    [150, 1, 100, 200],
    [149, 1, 100, 100],
    [Number.MAX_SAFE_INTEGER, 10_000, 1, 900_719_925_474],
  ])('%i / %i to a step of %i is %i', (numerator, denominator, step, expected) => {
    expect(roundToStepExact(numerator, denominator, step)).toBe(expected);
  });

  it('never gives minus zero', () => {
    expect(Object.is(roundToStepExact(-2, 1, 5), 0)).toBe(true);
  });
});

describe('effects', () => {
  const cases: [string, PriceEffect, number, number, number, number][] = [
    // label, effect, price, eco-part, minor step, unit price
    ['a third off an odd amount rounds half away from zero', percentOff(3_333), 999, 0, 1, 666],
    ['12.5 % off 1,004 lands on a half and goes up', percentOff(1_250), 1_004, 0, 1, 879],
    ['percent off on a step of 5', percentOff(1_000), 1_003, 0, 5, 905],
    ['percent off on a step of 5 with an odd eco-part', percentOff(1_000), 1_003, 7, 5, 7 + 895],
    ['amount off on a step of 5 rounds the movable part', amountOff(5), 1_003, 1, 5, 1 + 995],
    ['percent increase on a step of 100', percentIncrease(1_550), 10_000, 0, 100, 11_600],
    ['amount increase keeps the eco-part', { kind: 'amount_increase', params: { amountCents: 250 } }, 1_000, 150, 1, 1_250],
    ['a set price on a step of 5 is rounded above the eco-part', setPrice(1_003), 2_000, 1, 5, 1 + 1_000],
    ['a set price may raise', setPrice(3_000), 2_000, 0, 1, 3_000],
    ['a price already below the eco-part goes to the eco-part', percentOff(1_000), 100, 150, 1, 150],
  ];

  it.each(cases)('%s', (_, effect, price, eco, step, expected) => {
    expect(applyEffect(effect, price, eco, step)).toBe(expected);
  });
});

describe('every effect', () => {
  const effects = fc.oneof(
    fc.integer({ min: 0, max: 100_000_000 }).map((unitTtcCents): PriceEffect => ({ kind: 'set_unit_price', params: { unitTtcCents } })),
    fc.integer({ min: 1, max: 10_000 }).map((basisPoints): PriceEffect => ({ kind: 'percent_off', params: { basisPoints } })),
    fc.integer({ min: 1, max: 100_000_000 }).map((amountCents): PriceEffect => ({ kind: 'amount_off', params: { amountCents } })),
    fc.integer({ min: 1, max: 100_000 }).map((basisPoints): PriceEffect => ({ kind: 'percent_increase', params: { basisPoints } })),
    fc.integer({ min: 1, max: 100_000_000 }).map((amountCents): PriceEffect => ({ kind: 'amount_increase', params: { amountCents } })),
  );

  it('keeps the eco-part as a floor and moves the rest in whole minor steps', () => {
    fc.assert(
      fc.property(effects, fc.integer({ min: 0, max: 100_000_000 }), fc.integer({ min: 0, max: 100_000 }), fc.constantFrom(1, 5, 100), (effect, price, eco, step) => {
        const result = applyEffect(effect, price, eco, step);
        expect(Number.isSafeInteger(result)).toBe(true);
        expect(result).toBeGreaterThanOrEqual(eco);
        expect((result - eco) % step).toBe(0);
        if (effect.kind === 'percent_off' || effect.kind === 'amount_off') expect(result).toBeLessThanOrEqual(Math.max(eco, price) + step);
      }),
    );
  });
});

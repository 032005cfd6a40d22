import { describe, expect, test } from 'vitest';
import { averageBasket, pointDifference, share, variation, variationText } from './stats-figures.ts';

describe('variation against the comparison', () => {
  test.for<[string, number, number, string | null]>([
    ['no comparison figure', 1200, 0, null],
    ['a rise rounded to 0.1 %', 1_123_456, 1_000_000, '+ 12.3%'],
    ['a fall written with the minus sign', 970, 1000, '\u2212 3%'],
    ['a fall against a negative comparison', -150, -100, '\u2212 50%'],
    ['a change rounding to nothing', 100_004, 100_000, null],
  ])('%s', ([, value, comparison, text]) => {
    const change = variation(value, comparison);
    expect(change === null ? null : variationText(change, 'en')).toBe(text);
  });

  test('French writes the percentage its own way', () => {
    expect(variationText(variation(1125, 1000)!, 'fr')).toBe('+ 12,5\u202f%');
  });

  test.for<[number, number, number | null]>([
    [42.34, 40.1, 2.2],
    [40.1, 42.34, -2.2],
    [40.12, 40.1, null],
  ])('rates %f and %f differ by %s points', ([rate, comparison, points]) => {
    expect(pointDifference(rate, comparison)).toBe(points);
  });
});

test.for<[string, number, number]>([
  ['an uneven basket rounds', averageBasket(1000, 3), 333],
  ['no ticket, no basket', averageBasket(1000, 0), 0],
  ['a share to 0.1 %', share(1, 3), 33.3],
  ['a share of nothing', share(5, 0), 0],
])('%s', ([, computed, expected]) => {
  expect(computed).toBe(expected);
});

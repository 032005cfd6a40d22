import { describe, expect, it } from 'vitest';
import { discountShare, purchaseFrequency } from './figures.ts';

describe('discount share', () => {
  it.each([
    [1000, 10_000, 10],
    [1, 3, 33.3],
    [2, 3, 66.7],
    [0, 5000, 0],
    [500, 0, null],
    [0, 0, null],
    [null, 1000, null],
    [100, null, null],
  ])('%s of %s → %s', (granted, gross, share) => expect(discountShare(granted, gross)).toEqual(share));
});

describe('purchase frequency', () => {
  it.each([
    ['12 hours apart', 2, '2026-01-01T08:00:00Z', '2026-01-01T20:00:00Z', { kind: 'under_a_day' }],
    ['a single purchase', 1, '2026-01-01T08:00:00Z', '2026-06-01T08:00:00Z', { kind: 'under_a_day' }],
    ['exactly a day apart', 2, '2026-01-01T08:00:00Z', '2026-01-02T08:00:00Z', { kind: 'per_year', value: 730.5 }],
    ['12 purchases over 365.25 days', 12, '2025-01-01T00:00:00Z', '2026-01-01T06:00:00Z', { kind: 'per_year', value: 12 }],
    ['3 purchases over two years', 3, '2024-01-01T00:00:00Z', '2026-01-01T00:00:00Z', { kind: 'per_year', value: 1.5 }],
    ['no purchase yet', 0, null, null, { kind: 'under_a_day' }],
    ['two purchases without their dates', 2, null, null, { kind: 'missing' }],
    ['no count', null, '2024-01-01T00:00:00Z', '2026-01-01T00:00:00Z', { kind: 'missing' }],
  ])('%s', (_case, count, first, last, expected) => expect(purchaseFrequency(count, first, last)).toEqual(expected));
});
